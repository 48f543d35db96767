#pragma once
// The dashboard server: one table of routes, each with the guard that decides who may
// ask for it, dispatched in one place, so that no page or data request can skip the
// role check; a watcher that notices new batches in the central database (and the
// database going away and coming back) and tells the open pages through /api/live.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"
#include "fleet-server/auth.h"
#include "fleet-server/fleet_data.h"
#include "fleet-server/pg.h"
#include "reports/report.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kelmar::fleet_server {

/// Who may ask for a route.
enum class Guard {
    Public,       // anyone (login page, style sheet, script)
    LoggedIn,     // any user with a live session
    Company,      // company users only
    PlantInPath,  // company users, or the manager of the plant named in the path
};

struct RouteInfo {
    const char* method;
    const char* pattern;  // regular expression over the path; group 1 = the plant for PlantInPath
    Guard guard;
};

/// The routes in the order they are matched (the first match answers).
const std::vector<RouteInfo>& routeTable();

struct ServerOptions {
    std::string conninfo;
    std::string host = "127.0.0.1";
    int port = 8080;               // 0: any free port (the tests)
    std::string certFile, keyFile;  // both set: served over TLS
    double sessionHours = 12;
    int watchMs = 500;             // how often the watcher looks for new batches
    int threads = 64;              // request threads (a page that polls keeps one busy)
    std::size_t maxBody = 16 * 1024;
    bool pageCache = true;         // off: every overview is drawn anew (for measuring)
};

/// Renders a report as PDF (Qt's writer in the program; absent in the tests).
using PdfRenderer = std::function<Result<std::string>(const Report&, const std::string& title)>;

class DashboardServer {
public:
    DashboardServer(ServerOptions options, PdfRenderer pdf, LoginThrottle::Now now = {});
    ~DashboardServer();

    /// Binds the address; false with a message when it cannot.
    Status bind();
    int port() const { return port_; }
    /// Serves until `stop`; starts the watcher first.
    void run();
    void stop();
    bool tls() const { return tls_; }

    /// The generation the pages poll (for the tests): changes with every new batch.
    long generation() const { return generation_.load(); }
    bool databaseUp() const { return databaseUp_.load(); }

private:
    struct Ctx;
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void watch();
    void handle(std::size_t route, Ctx& ctx);

    void home(Ctx& ctx);
    void loginPage(Ctx& ctx);
    void loginPost(Ctx& ctx);
    void logoutPost(Ctx& ctx);
    void staticFile(Ctx& ctx);
    void overviewPage(Ctx& ctx, bool json);
    void plantPage(Ctx& ctx, bool json);
    void live(Ctx& ctx);
    void report(Ctx& ctx);

    ServerOptions options_;
    PdfRenderer pdf_;
    PgPool pool_;
    Accounts accounts_;
    LoginThrottle throttle_;
    std::unique_ptr<httplib::Server> http_;
    bool tls_ = false;
    int port_ = 0;

    std::atomic<long> generation_{1};
    std::atomic<bool> databaseUp_{true};
    std::mutex plantGenMutex_;
    std::map<std::string, long> plantGeneration_;
    std::mutex cacheMutex_;
    std::map<std::string, std::pair<long, std::string>> cache_;  // live parts by page and generation
    struct PlantAlarms {
        long generation = -1;
        std::vector<DosingAlarm> alarms;
    };
    std::map<std::string, PlantAlarms> alarms_;  // by plant and day, kept while the plant stores nothing

    std::atomic<bool> stopping_{false};
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    std::thread watcher_;
};

/// The log lines of the server (stderr), the password of any connection string masked.
void logLine(const std::string& text);

}  // namespace kelmar::fleet_server
