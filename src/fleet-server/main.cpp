// kelmar-fleet: the company's dashboard over the central fleet database.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/version.h"
#include "fleet-server/auth.h"
#include "fleet-server/migrate.h"
#include "fleet-server/pg.h"
#include "fleet-server/server.h"

#ifdef KELMAR_WITH_PDF
#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include "ui/report_pdf.h"
#endif

using namespace kelmar;
using namespace kelmar::fleet_server;

namespace {


// Printed for --help or -h given as the first argument, before any other option is parsed.
constexpr const char* kHelp = R"(kelmar-fleet: the live web dashboard of every plant of the central fleet database

usage:
  kelmar-fleet serve [--db CONNINFO] [--listen HOST:PORT] [--listen-any]
                     [--cert FILE --key FILE] [--session-hours H] [--threads N]
                     [--no-page-cache]
  kelmar-fleet migrate [--db CONNINFO] [--central-schema DIR]
  kelmar-fleet user add NAME --role company|plant [--plant CODE] [--db CONNINFO]
  kelmar-fleet --help | --version

  --db CONNINFO     the central database as a libpq connection string ("host=... dbname=...
                    user=kelmar_dashboard"); empty: libpq's PG* environment. Give no password
                    here: libpq takes it from ~/.pgpass (PGPASSFILE) or PGPASSWORD.
  --listen H:P      where to serve (default 127.0.0.1:8080); only a loopback address unless
  --listen-any      is given, which serves on every address (0.0.0.0) at the port given.
  --no-page-cache   draws every overview anew instead of once per change (for measuring;
                    the dosing alarms of a plant that stored nothing new are still kept)
  --cert, --key     PEM certificate and key: served over TLS (https), cookies marked Secure.
  migrate           applies the dashboard's own migrations (as the database owner); with
                    --central-schema DIR first the central schema's files when it is missing
                    (tests and the demo only: the fleet mirror makes it at a real site).
  user add          reads the password from the terminal (twice) or one line of stdin.
)";

// Accepts localhost, ::1 and any host beginning with 127.; any other host needs --listen-any.
bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// On a terminal, echo is off only while each line is read and is restored afterwards. The two
// entries must match, or the sentinel that userAdd checks for is returned. Piped input gives one
// line with any trailing carriage return removed, and no confirmation.
std::string readPassword() {
    if (isatty(STDIN_FILENO)) {
        termios old{};
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        auto ask = [&](const char* prompt) {
            std::fputs(prompt, stderr);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
            std::string line;
            std::getline(std::cin, line);
            tcsetattr(STDIN_FILENO, TCSANOW, &old);
            std::fputs("\n", stderr);
            return line;
        };
        const std::string first = ask("비밀번호: ");
        if (ask("비밀번호 확인: ") != first) return "\x01mismatch";
        return first;
    }
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Set only by the signal handler, which does nothing but this atomic store. serve's wait loop
// polls it every 100 ms.
std::atomic<bool> stopRequested{false};
void onSignal(int) { stopRequested = true; }

// Every error message goes through maskConninfo before printing, since messages often carry the
// --db string. Returns exit status 1.
int fail(const std::string& message) {
    std::cerr << "kelmar-fleet: " << maskConninfo(message) << "\n";
    return 1;
}

// The values used when an option is absent: loopback port 8080, 12-hour sessions, 64 threads and
// the page cache on.
struct Args {
    std::vector<std::string> positional;
    std::string db, listen = "127.0.0.1:8080", cert, key, role, plant, centralSchema;
    bool listenAny = false;
    bool pageCache = true;
    double sessionHours = 12;
    int threads = 64;
};

// Options may appear anywhere among the command words; every non-option word goes to positional in
// order. Returns false with error set at the first bad argument.
bool parse(int argc, char** argv, Args& a, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the option's value and steps past it. Fails when the
        // option is the last argument.
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--db") { if (!next(a.db)) return false; }
        else if (arg == "--listen") { if (!next(a.listen)) return false; }
        else if (arg == "--listen-any") a.listenAny = true;
        else if (arg == "--no-page-cache") a.pageCache = false;
        else if (arg == "--cert") { if (!next(a.cert)) return false; }
        else if (arg == "--key") { if (!next(a.key)) return false; }
        else if (arg == "--role") { if (!next(a.role)) return false; }
        else if (arg == "--plant") { if (!next(a.plant)) return false; }
        else if (arg == "--central-schema") { if (!next(a.centralSchema)) return false; }
        else if (arg == "--session-hours") {
            if (!next(v)) return false;
            // atof gives 0 for text that is not a number, which the range check then rejects. 720
            // hours is 30 days.
            a.sessionHours = std::atof(v.c_str());
            if (!(a.sessionHours > 0 && a.sessionHours <= 24 * 30)) return error = "--session-hours: 0 < H <= 720", false;
        } else if (arg == "--threads") {
            if (!next(v)) return false;
            // Likewise, atoi reads a non-number as 0, which fails the 4..1024 check.
            a.threads = std::atoi(v.c_str());
            if (a.threads < 4 || a.threads > 1024) return error = "--threads: 4..1024", false;
        } else if (arg == "--password" || arg.rfind("--password=", 0) == 0) {
            // Every form of --password is refused, so a password never sits in the process
            // arguments.
            return error = "passwords are never taken from the command line (see --help)", false;
        } else if (arg.rfind("--", 0) == 0) {
            // Checked after every known option, so a misspelt option fails instead of becoming a
            // command word.
            return error = "unknown option " + arg, false;
        } else {
            a.positional.push_back(arg);
        }
    }
    return true;
}

// The central schema files, when a directory is given, are applied before the dashboard
// migrations. Exit status 0 only when every step succeeds.
int migrate(const Args& a) {
    auto conn = PgConnection::open(a.db);
    if (!conn) return fail("cannot connect to " + a.db + ": " + conn.error().message);
    if (!a.centralSchema.empty()) {
        auto n = applyCentralSchemaFrom(**conn, a.centralSchema);
        if (!n) return fail(n.error().message);
        std::cout << "central schema: " << *n << " migration(s) applied\n";
    }
    auto n = applyDashboardMigrations(**conn);
    if (!n) return fail(n.error().message);
    std::cout << "dashboard: " << *n << " migration(s) applied, version " << latestDashboardVersion() << "\n";
    return 0;
}

int userAdd(const Args& a) {
    // The positional words must be exactly user, add and the name; an extra word is refused.
    if (a.positional.size() != 3) return fail("usage: kelmar-fleet user add NAME --role company|plant [--plant CODE]");
    User user;
    user.name = a.positional[2];
    if (a.role == "company") {
        user.role = Role::Company;
        if (!a.plant.empty()) return fail("a company user sees every plant: give no --plant");
    } else if (a.role == "plant") {
        user.role = Role::Plant;
        user.plant = a.plant;
        if (user.plant.empty()) return fail("a plant user needs --plant CODE");
    } else {
        return fail("--role is company or plant");
    }
    if (!validUserName(user.name)) return fail("a user name is 1 to 64 of A-Z a-z 0-9 . _ @ -");
    const std::string password = readPassword();
    if (password == "\x01mismatch") return fail("the two passwords differ");
    // size counts bytes, so a password of non-ASCII characters reaches 8 with fewer characters.
    if (password.size() < 8) return fail("a password has at least 8 characters");
    auto conn = PgConnection::open(a.db);
    if (!conn) return fail("cannot connect to " + a.db + ": " + conn.error().message);
    // An unknown plant code only prints a note, when the query succeeds and finds no row. A
    // failing query prints nothing, and the user is added either way.
    if (user.role == Role::Plant) {
        auto known = (*conn)->query("SELECT 1 FROM plants WHERE code = $1", {user.plant});
        if (known && known->size() == 0) {
            std::cerr << "kelmar-fleet: note: plant " << user.plant << " has not mirrored anything yet\n";
        }
    }
    if (auto s = Accounts::addUser(**conn, user, password); !s) return fail(s.error().message);
    std::cout << "user " << user.name << " added\n";
    return 0;
}

int serve(const Args& a, int argc, char** argv) {
    ServerOptions o;
    o.conninfo = a.db;
    o.certFile = a.cert;
    o.keyFile = a.key;
    o.sessionHours = a.sessionHours;
    o.threads = a.threads;
    o.pageCache = a.pageCache;
    // The last colon splits host from port, so ::1:8080 gives host ::1 and port 8080. atoi reads a
    // missing or non-numeric port as 0, which passes the range check.
    const auto colon = a.listen.rfind(':');
    if (colon == std::string::npos) return fail("--listen is HOST:PORT");
    o.host = a.listen.substr(0, colon);
    o.port = std::atoi(a.listen.c_str() + colon + 1);
    if (o.port < 0 || o.port > 65535) return fail("--listen: bad port");
    // --listen-any keeps the given port but replaces the host with every address.
    if (a.listenAny) o.host = "0.0.0.0";
    else if (!isLoopback(o.host)) return fail("--listen " + o.host + " is not a loopback address: add --listen-any to serve others");
    // TLS needs both files; giving one without the other is refused.
    if (a.cert.empty() != a.key.empty()) return fail("--cert and --key go together");

    // The dashboard's own tables must be there; they are made here when this login may.
    if (auto conn = PgConnection::open(o.conninfo); conn) {
        auto version = dashboardVersion(**conn);
        if (version && *version < latestDashboardVersion()) {
            auto n = applyDashboardMigrations(**conn);
            if (!n) return fail("the dashboard's tables are missing and cannot be made by this login (" +
                                n.error().message + "): run kelmar-fleet migrate as the database owner");
        }
    } else {
        logLine("central database unreachable at start (" + conn.error().message + "); serving, and trying again");
    }

    PdfRenderer pdf;
#ifdef KELMAR_WITH_PDF
    // Qt draws the PDF as the plant's report program does; the offscreen platform needs
    // no display. Every PDF is drawn on this, the main thread.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before the renderer lambda posts work to it.
    QApplication app(argc, argv);
    // Runs renderReportPdf on the main thread's event loop and blocks the caller until it
    // finishes. It must therefore be called from another thread, such as the HTTP thread. out
    // starts as an error for the case where the posted call never runs.
    pdf = [&app](const Report& report, const std::string& title) {
        Result<std::string> out = makeError("not drawn");
        QMetaObject::invokeMethod(&app, [&] { out = ui::renderReportPdf(report, title); }, Qt::BlockingQueuedConnection);
        return out;
    };
#else
    (void)argc;
    (void)argv;
#endif
    DashboardServer server(o, pdf);
    // The listening line on stdout, flushed by endl, gives the port that server.port() reports
    // after binding.
    if (auto s = server.bind(); !s) return fail(s.error().message);
    logLine(std::string("serving on ") + (server.tls() ? "https://" : "http://") + o.host + ":" +
            std::to_string(server.port()) + " from " + maskConninfo(o.conninfo));
    std::cout << "listening " << server.port() << std::endl;
    // Handlers are installed only after binding; both signals just set stopRequested.
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // The HTTP server runs on its own thread, leaving the main thread to Qt's event loop, which
    // draws every PDF.
    std::thread http([&server] { server.run(); });
#ifdef KELMAR_WITH_PDF
    // Qt's loop cannot watch stopRequested by itself, so a 100 ms timer checks the flag and quits
    // the loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stopRequested) app.quit();
    });
    poll.start(100);
    app.exec();
#else
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
#endif
    // stop comes before join so that the thread running run can be waited for.
    server.stop();
    http.join();
    logLine("stopped");
    return 0;
}

}  // namespace

// Help and version are answered from the first argument alone. Everything else is parsed first,
// and crypto is started before any command runs.
int main(int argc, char** argv) {
    Args a;
    std::string error;
    if (argc < 2) return fail("no command (see --help)");
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::cout << kHelp;
        return 0;
    }
    if (kelmar::answeredVersion({first}, "kelmar-fleet", std::cout)) return 0;
    if (!parse(argc, argv, a, error)) return fail(error);
    if (!initCrypto()) return fail("libsodium cannot start");
    if (a.positional.empty()) return fail("no command (see --help)");
    // Each command needs its exact positional count; serve and migrate take no extra words.
    if (a.positional[0] == "serve" && a.positional.size() == 1) return serve(a, argc, argv);
    if (a.positional[0] == "migrate" && a.positional.size() == 1) return migrate(a);
    if (a.positional[0] == "user" && a.positional.size() >= 2 && a.positional[1] == "add") return userAdd(a);
    return fail("unknown command (see --help)");
}
