// The dashboard server against a real PostgreSQL with the demo fleet (CTest fixture
// "dashboard_db", folder in KELMAR_DASHBOARD_DB): the guard of every route, logins and
// sessions, hostile input, the figures against SQL, live changes and the database
// going away. The database is stopped by the last test of this file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "core/format.h"
#include "fleet-server/auth.h"
#include "fleet-server/pg.h"
#include "fleet-server/server.h"

namespace kelmar::fleet_server {
namespace {

constexpr const char* kPassword = "correct horse 1";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return trimmed(s.str(), " \n");
}

std::string envValue(const std::string& envText, const std::string& key) {
    std::smatch m;
    if (std::regex_search(envText, m, std::regex(key + "=([^\n]*)"))) return m[1];
    return "";
}

// The server, its accounts and the mock clock clock_ are made once for the whole suite and shared
// by its tests. Each test may move clock_ forward to let login throttling lapse, so the tests'
// order matters, and the last one stops and restarts the database.
class Dashboard : public ::testing::Test {
protected:
    static inline std::string dir_, admin_, reader_;
    static inline double clock_ = 0;
    static inline std::unique_ptr<DashboardServer> server_;
    static inline std::thread thread_;

    // Users are wiped and two are added through the admin login, one company-wide and one bound to
    // plant P01. The server then runs on its own thread, reads through the reader login, and uses
    // port 0 for a free port, a 100 ms watcher and a clock that returns clock_.
    static void SetUpTestSuite() {
        const char* dir = std::getenv("KELMAR_DASHBOARD_DB");
        ASSERT_NE(dir, nullptr) << "run through ctest (fixture dashboard_db) or set KELMAR_DASHBOARD_DB";
        dir_ = dir;
        const std::string env = readFile(dir_ + "/env");
        // The admin string is built from PGHOST and PGPORT in the cluster's env file and logs in
        // as postgres; reader_ is the server's own connection string, read from the conninfo file.
        admin_ = "host=" + envValue(env, "PGHOST") + " port=" + envValue(env, "PGPORT") + " dbname=kelmar_fleet user=postgres";
        reader_ = readFile(dir_ + "/conninfo");
        ASSERT_TRUE(initCrypto());
        auto conn = PgConnection::open(admin_);
        ASSERT_TRUE(conn.ok()) << conn.error().message;
        ASSERT_TRUE((*conn)->query("DELETE FROM dashboard_users").ok());
        ASSERT_TRUE(Accounts::addUser(**conn, User{"boss", Role::Company, ""}, kPassword).ok());
        ASSERT_TRUE(Accounts::addUser(**conn, User{"p01mgr", Role::Plant, "P01"}, kPassword).ok());
        ServerOptions o;
        o.conninfo = reader_;
        o.port = 0;
        o.watchMs = 100;
        o.threads = 16;
        server_ = std::make_unique<DashboardServer>(o, nullptr, [] { return clock_; });
        ASSERT_TRUE(server_->bind().ok());
        thread_ = std::thread([] { server_->run(); });
    }
    // Stop comes first so that run returns and the thread can be joined.
    static void TearDownTestSuite() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }

    // Redirects are not followed, so the tests see the 303 answers themselves.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_follow_location(false);
        return c;
    }
    // Opens a fresh superuser connection on each call, so it works again after the database has
    // been restarted.
    static Result<PgRows> admin(const std::string& sql, const std::vector<std::optional<std::string>>& params = {}) {
        auto conn = PgConnection::open(admin_);
        if (!conn) return conn.error();
        return (*conn)->query(sql, params);
    }
    struct Reply {
        std::string token;  // the session cookie's value ("" when refused)
        int status = 0;
        std::string cookie, body, retryAfter;
    };
    // A request that gets no reply leaves status 0 and an empty token; otherwise the token is
    // taken from the kelmar_session cookie in Set-Cookie.
    static Reply logIn(const std::string& user, const std::string& password) {
        auto c = client();
        auto r = c.Post("/login", httplib::Params{{"user", user}, {"password", password}});
        Reply reply;
        if (!r) return reply;
        reply.status = r->status;
        reply.body = r->body;
        reply.retryAfter = r->get_header_value("Retry-After");
        reply.cookie = r->get_header_value("Set-Cookie");
        std::smatch m;
        if (std::regex_search(reply.cookie, m, std::regex("kelmar_session=([^;]+)"))) reply.token = m[1];
        return reply;
    }
    static std::string login(const std::string& user) { return logIn(user, kPassword).token; }
    static httplib::Headers as(const std::string& token) { return {{"Cookie", "kelmar_session=" + token}}; }
    // Returns -1 when no reply came. POSTs carry an empty text/plain body, and an empty token
    // sends no cookie at all.
    static int status(const std::string& method, const std::string& path, const std::string& token) {
        auto c = client();
        auto r = method == "GET" ? c.Get(path, token.empty() ? httplib::Headers{} : as(token))
                                 : c.Post(path, token.empty() ? httplib::Headers{} : as(token), "", "text/plain");
        return r ? r->status : -1;
    }
};

// Every route of the table, asked for by nobody, by P01's manager and by the company.
// A route added to the table without a line here fails the coverage check below; a
// guard taken off a route, or the plant check, fails its line.
TEST_F(Dashboard, EveryRouteRefusesWhoMayNotSeeIt) {
    const std::string mgr = login("p01mgr"), boss = login("boss");
    ASSERT_FALSE(mgr.empty());
    ASSERT_FALSE(boss.empty());
    struct Case {
        const char* method;
        const char* path;
        int anonymous, plantManager, company;
    };
    const Case cases[] = {
        {"GET", "/", 303, 303, 303},
        {"GET", "/login", 200, 303, 303},
        {"POST", "/login", 401, 401, 401},
        {"POST", "/logout", 401, 303, 303},
        {"GET", "/static/app.js", 200, 200, 200},
        {"GET", "/overview", 303, 403, 200},
        {"GET", "/plant/P01", 303, 200, 200},
        {"GET", "/plant/P02", 303, 403, 200},
        {"GET", "/api/live", 401, 200, 200},
        {"GET", "/api/overview", 401, 403, 200},
        {"GET", "/api/plant/P01", 401, 200, 200},
        {"GET", "/api/plant/P02", 401, 403, 200},
        {"GET", "/report/all/day-total.csv", 401, 403, 200},
        {"GET", "/report/P01/batches.csv", 401, 200, 200},
        {"GET", "/report/P02/batches.csv", 401, 403, 200},
    };
    std::set<std::size_t> covered, refusedOtherPlant;
    for (const Case& c : cases) {
        const bool logout = std::string(c.path) == "/logout";
        // logging out ends the session: those lines get sessions of their own
        EXPECT_EQ(status(c.method, c.path, ""), c.anonymous) << c.method << " " << c.path << " anonymous";
        EXPECT_EQ(status(c.method, c.path, logout ? login("p01mgr") : mgr), c.plantManager)
            << c.method << " " << c.path << " plant manager";
        EXPECT_EQ(status(c.method, c.path, logout ? login("boss") : boss), c.company)
            << c.method << " " << c.path << " company";
        // Each case is matched to the first route whose method is equal and whose pattern matches
        // the whole path. A PlantInPath route counts as checked for other plants only when some
        // row expects 403 for the manager.
        for (std::size_t i = 0; i < routeTable().size(); ++i) {
            if (c.method == std::string(routeTable()[i].method) && std::regex_match(c.path, std::regex(routeTable()[i].pattern))) {
                covered.insert(i);
                if (c.plantManager == 403 && routeTable()[i].guard == Guard::PlantInPath) refusedOtherPlant.insert(i);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < routeTable().size(); ++i) {
        EXPECT_TRUE(covered.count(i)) << "no case for " << routeTable()[i].method << " " << routeTable()[i].pattern;
        if (routeTable()[i].guard == Guard::PlantInPath) {
            EXPECT_TRUE(refusedOtherPlant.count(i)) << "no other-plant case for " << routeTable()[i].pattern;
        }
    }
    // A refusal tells nothing of the other plant.
    auto c = client();
    auto r = c.Get("/api/plant/P02", as(mgr));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body.find("수원"), std::string::npos);
    EXPECT_EQ(r->body.find("25-18-150"), std::string::npos);
}

TEST_F(Dashboard, LoginsSessionsAndLogout) {
    const Reply reply = logIn("boss", kPassword);
    const std::string token = reply.token;
    ASSERT_FALSE(token.empty());
    const std::string cookie = reply.cookie;
    // HttpOnly keeps page scripts from reading the cookie, and SameSite=Strict keeps it off
    // cross-site requests.
    for (const char* attribute : {"HttpOnly", "SameSite=Strict", "Path=/"}) EXPECT_NE(cookie.find(attribute), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain http in the test
    // only a hash of the token is stored
    auto stored = admin("SELECT count(*) FROM dashboard_sessions WHERE token_hash = $1", {tokenHash(token)});
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->text(0, 0), "1");
    // Searching with the raw token finds nothing, so the column does not hold the token in plain
    // form.
    EXPECT_EQ(admin("SELECT count(*) FROM dashboard_sessions WHERE token_hash = $1", {token})->text(0, 0), "0");

    EXPECT_EQ(status("GET", "/api/overview", token), 200);
    EXPECT_EQ(status("GET", "/api/overview", token + "x"), 401);              // forged
    // A 5000-character value checks that an oversized cookie is refused like any unknown token.
    EXPECT_EQ(status("GET", "/api/overview", std::string(5000, 'A')), 401);  // nonsense

    // another site's form cannot log the user out; the same site's can
    auto c = client();
    httplib::Headers foreign = as(token);
    foreign.emplace("Origin", "http://evil.example");
    // Both refused requests carry a valid session, so the 403 comes from the origin check alone;
    // the request after them shows that the session survived.
    EXPECT_EQ(c.Post("/logout", foreign, "", "text/plain")->status, 403);
    httplib::Headers crossSite = as(token);
    crossSite.emplace("Sec-Fetch-Site", "cross-site");
    crossSite.emplace("Origin", "null");
    EXPECT_EQ(c.Post("/logout", crossSite, "", "text/plain")->status, 403);
    EXPECT_EQ(status("GET", "/api/overview", token), 200);
    EXPECT_EQ(status("POST", "/logout", token), 303);
    EXPECT_EQ(status("GET", "/api/overview", token), 401);

    // an expired session is refused
    const std::string old = login("boss");
    // Expiry is forced by moving expires_at into the past directly in the database, without
    // waiting.
    ASSERT_TRUE(admin("UPDATE dashboard_sessions SET expires_at = now() - interval '1 second' WHERE token_hash = $1",
                      {tokenHash(old)}).ok());
    EXPECT_EQ(status("GET", "/api/overview", old), 401);
}

// Failures count against the client's address across user names. The unknown user and the two
// wrong passwords make three, so the fourth attempt gets 429 with Retry-After 1 even with the
// right password, and moving clock_ one second lets it through.
TEST_F(Dashboard, WrongPasswordsAreRefusedThenSlowedDown) {
    Reply r = logIn("nobody", kPassword);
    EXPECT_TRUE(r.token.empty());
    EXPECT_EQ(r.status, 401);
    r = logIn("p01mgr", "wrong");
    EXPECT_TRUE(r.token.empty());
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.body.find("사용자 이름이나 비밀번호가 맞지 않습니다"), std::string::npos);
    r = logIn("p01mgr", "wrong again");
    EXPECT_EQ(r.status, 401);
    // the address has failed three times: even the right password waits now
    r = logIn("p01mgr", kPassword);
    EXPECT_TRUE(r.token.empty());
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.retryAfter, "1");
    clock_ += 1;
    EXPECT_FALSE(logIn("p01mgr", kPassword).token.empty());
    clock_ += 3600;  // the address's count is forgotten after an hour of quiet
}

TEST_F(Dashboard, HostileInputIsRefusedAndChangesNothing) {
    const std::string boss = login("boss");
    const auto before = admin("SELECT count(*) FROM batches")->text(0, 0);
    const Reply r = logIn("' OR '1'='1' --", "' OR '1'='1");
    EXPECT_TRUE(r.token.empty());
    EXPECT_EQ(r.status, 401);
    // The failed login above counts on the shared address; the hour added here clears it, so later
    // logins in the suite are not throttled.
    clock_ += 3600;
    // Malformed path values end in 404, and malformed or out-of-range dates end in 400, including
    // February 30. Comparing the batches count before and after shows that none of these requests
    // changed anything.
    EXPECT_EQ(status("GET", "/plant/P01'%20OR%20'1'='1", boss), 404);
    EXPECT_EQ(status("GET", "/api/overview?date=2026-01-01'%3B%20DROP%20TABLE%20batches%3B--", boss), 400);
    EXPECT_EQ(status("GET", "/api/overview?date=2100-01-01", boss), 400);
    EXPECT_EQ(status("GET", "/api/plant/P01?date=2026-02-30", boss), 400);
    EXPECT_EQ(status("GET", "/report/P01/no-such-report.csv", boss), 404);
    EXPECT_EQ(status("GET", "/api/overview?date=2001-01-01", boss), 200);  // an empty day is no error
    // oversized: a body past the limit and a header past the library's limit
    auto c = client();
    // 64 KiB of form data is past the body limit, and the server must answer 413.
    auto big = c.Post("/login", std::string(64 * 1024, 'x'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    auto longHeader = c.Get("/api/overview", httplib::Headers{{"X-Filler", std::string(10000, 'y')}});
    // Either the library drops the connection or it answers with an error status, and both pass.
    EXPECT_TRUE(!longHeader || longHeader->status >= 400);
    EXPECT_EQ(admin("SELECT count(*) FROM batches")->text(0, 0), before);
    // the server's own login may not write production rows at all
    auto conn = PgConnection::open(reader_);
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    auto write = (*conn)->query("UPDATE batches SET m3 = 0");
    ASSERT_FALSE(write.ok());
    EXPECT_NE(write.error().message.find("permission denied"), std::string::npos);
    EXPECT_TRUE((*conn)->query("SELECT * FROM plants").ok());
}

TEST_F(Dashboard, FiguresEqualTheDatabasesSumsAndReportsDownload) {
    const std::string boss = login("boss");
    auto c = client();
    auto r = c.Get("/api/overview", as(boss));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    // Relies on the demo fleet having batches today at exactly two plants. Each plant's JSON
    // object is found by its code and must show the same m3 sum, formatted to two decimals, and
    // the same count that SQL gives.
    auto sums = admin("SELECT plant, sum(m3), count(*) FROM batches WHERE work_date = current_date GROUP BY plant ORDER BY plant");
    ASSERT_TRUE(sums.ok());
    ASSERT_EQ(sums->size(), 2u);
    for (std::size_t i = 0; i < sums->size(); ++i) {
        const std::string expected = "\"code\":\"" + sums->text(i, 0) + "\",\"name\":";
        const auto at = r->body.find(expected);
        ASSERT_NE(at, std::string::npos) << r->body;
        const std::string rest = r->body.substr(at);
        EXPECT_NE(rest.find("\"m3\":\"" + formatNumber(sums->number(i, 1), "0.00") + "\",\"batches\":" + sums->text(i, 2)),
                  std::string::npos)
            << rest.substr(0, 200);
    }
    EXPECT_NE(r->body.find("\"code\":\"P01\""), std::string::npos);
    EXPECT_NE(r->body.find("\"alarms\":[\"cement\"]"), std::string::npos);  // P01's cement today
    EXPECT_NE(r->body.find("\"mirror_current\":false"), std::string::npos);  // P02 lags

    // the page: Korean captions, the plants' rows, an SVG line per plant
    auto page = c.Get("/overview", as(boss));
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("전체 플랜트 현황"), std::string::npos);
    EXPECT_NE(page->body.find("<svg"), std::string::npos);
    EXPECT_NE(page->body.find("data-series=\"P01\""), std::string::npos);
    auto plant = c.Get("/plant/P02", as(boss));
    ASSERT_TRUE(plant);
    EXPECT_NE(plant->body.find("수동"), std::string::npos);  // P02's batch 5 was typed in by hand

    auto csv = c.Get("/report/P01/day-total.csv", as(boss));
    ASSERT_TRUE(csv);
    ASSERT_EQ(csv->status, 200);
    EXPECT_EQ(csv->body.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(csv->get_header_value("Content-Disposition").find("P01-day-total-"), std::string::npos);
    // The C1 bin's weighed total for P01 today, rounded to a whole number, must appear as a field.
    // It is checked apart from the D.To line, so a wrong sum shows which part differs.
    auto c1 = admin("SELECT sum(weighed_kg) FROM batch_materials WHERE plant = 'P01' AND work_date = current_date AND bin_name = 'C1'");
    EXPECT_NE(csv->body.find("D.To,31.50,"), std::string::npos) << csv->body;
    EXPECT_NE(csv->body.find("," + formatNumber(c1->number(0, 0), "0")), std::string::npos) << csv->body;
}

TEST_F(Dashboard, ANewBatchChangesTheLiveGenerationAndTheDatabaseComesBack) {
    const std::string mgr = login("p01mgr");
    auto c = client();
    auto live = [&] {
        auto r = c.Get("/api/live", as(mgr));
        return r ? r->body : std::string();
    };
    // The live body is compared as a whole, so any change in what it reports counts. Up to 40
    // tries 50 ms apart give the 100 ms watcher two seconds.
    const std::string before = live();
    ASSERT_NE(before.find("\"database\":\"up\""), std::string::npos);
    // Serial 99 is inserted directly as the superuser, and the P01 page must then list it.
    ASSERT_TRUE(admin("INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck,"
                      " batch_no, hand_entered, row_s) VALUES ('P01', current_date, 99, now(), 101, '25-21-150', 2.5,"
                      " 140, 1, false, '{}')").ok());
    std::string after = before;
    for (int i = 0; i < 40 && after == before; ++i) {  // the watcher looks every 100 ms
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        after = live();
    }
    EXPECT_NE(after, before);
    auto page = c.Get("/plant/P01", as(mgr));
    EXPECT_NE(page->body.find("data-serial=\"99\""), std::string::npos);

    // the database goes away: the pages say so; it comes back: so do they
    const std::string root = KELMAR_SETUP_DB;
    // The pg-private script is found from KELMAR_SETUP_DB by cutting that path at /tests/ and
    // appending scripts/pg-private.sh.
    const std::string pgPrivate = root.substr(0, root.find("/tests/")) + "/scripts/pg-private.sh";
    ASSERT_EQ(std::system(("bash " + pgPrivate + " stop " + dir_).c_str()), 0);
    // The page answers 503 at once, but the live endpoint may take a few watcher turns before it
    // reports down, hence the polling loop.
    auto down = c.Get("/plant/P01", as(mgr));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_NE(down->body.find("중앙 데이터베이스에 연결할 수 없습니다"), std::string::npos);
    std::string state;
    for (int i = 0; i < 40 && state.find("down") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto r = c.Get("/api/live", as(mgr));
        if (r) state = r->body;
    }
    EXPECT_NE(state.find("\"database\":\"down\""), std::string::npos);
    const std::string env = readFile(dir_ + "/env");
    // The cluster is restarted on the port recorded in its env file, so the connection strings
    // made at setup still reach it. Up to 100 tries 100 ms apart wait for the server to answer 200
    // again.
    ASSERT_EQ(std::system(("bash " + pgPrivate + " start " + dir_ + " " + envValue(env, "PGPORT") + " >/dev/null").c_str()), 0);
    int back = 0;
    for (int i = 0; i < 100 && back != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto r = c.Get("/plant/P01", as(mgr));
        back = r ? r->status : 0;
    }
    EXPECT_EQ(back, 200);
}

}  // namespace
}  // namespace kelmar::fleet_server
