#include "fleet-server/server.h"
#include "fleet-server/server_parts.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <regex>

#include "core/format.h"
#include "fleet-server/fleet_data.h"
#include "fleet-server/fleet_reports.h"
#include "fleet-server/pages.h"
#include "fleet-server/svg_chart.h"
#include "reports/report_csv.h"

namespace kelmar::fleet_server {

void logLine(const std::string& text) {
    const std::string line = "kelmar-fleet: " + maskConninfo(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

namespace {

enum RouteId { kHome, kLogin, kLoginPost, kLogout, kStatic, kOverview, kPlant, kLive, kApiOverview, kApiPlant,
               kReportAll, kReportPlant };

const std::vector<RouteInfo> kRoutes = {
    {"GET", "/", Guard::LoggedIn},
    {"GET", "/login", Guard::Public},
    {"POST", "/login", Guard::Public},
    {"POST", "/logout", Guard::LoggedIn},
    {"GET", "/static/(app\\.js|style\\.css)", Guard::Public},
    {"GET", "/overview", Guard::Company},
    {"GET", "/plant/([^/]+)", Guard::PlantInPath},
    {"GET", "/api/live", Guard::LoggedIn},
    {"GET", "/api/overview", Guard::Company},
    {"GET", "/api/plant/([^/]+)", Guard::PlantInPath},
    {"GET", "/report/all/([a-z-]+)\\.(csv|pdf)", Guard::Company},
    {"GET", "/report/([^/]+)/([a-z-]+)\\.(csv|pdf)", Guard::PlantInPath},
};

const std::vector<std::regex>& compiledRoutes() {
    static const std::vector<std::regex> compiled = [] {
        std::vector<std::regex> out;
        for (const RouteInfo& r : kRoutes) out.emplace_back(r.pattern);
        return out;
    }();
    return compiled;
}

}  // namespace

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

namespace {

std::string cookieValue(const httplib::Request& req, const std::string& name) {
    for (std::size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        std::size_t pos = 0;
        while (pos < header.size()) {
            std::size_t end = header.find(';', pos);
            if (end == std::string::npos) end = header.size();
            const std::string part = trimmed(header.substr(pos, end - pos));
            if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
            pos = end + 1;
        }
    }
    return "";
}

constexpr const char* kCookie = "kelmar_session";

}  // namespace

const std::vector<RouteInfo>& routeTable() { return kRoutes; }

DashboardServer::DashboardServer(ServerOptions options, PdfRenderer pdf, LoginThrottle::Now now)
    : options_(std::move(options)),
      pdf_(std::move(pdf)),
      pool_(options_.conninfo, static_cast<std::size_t>(std::max(4, options_.threads / 4))),
      accounts_(pool_, options_.sessionHours),
      throttle_(now ? now : [] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {
    if (!options_.certFile.empty() && !options_.keyFile.empty()) {
        http_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
        tls_ = true;
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    const int threads = options_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_->set_payload_max_length(options_.maxBody);
    http_->set_keep_alive_max_count(100000);
    http_->set_read_timeout(10);
    http_->set_default_headers({
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "same-origin"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy",
         "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; frame-ancestors 'none'"},
        {"Cache-Control", "no-store"},
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    http_->Get(".*", handler);
    http_->Post(".*", handler);
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content(res.status == 413 ? "요청이 너무 큽니다." : "요청을 처리할 수 없습니다.",
                            "text/plain; charset=utf-8");
        }
    });
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("내부 오류", "text/plain; charset=utf-8");
    });
}

DashboardServer::~DashboardServer() {
    stop();
    if (watcher_.joinable()) watcher_.join();
}

Status DashboardServer::bind() {
    if (!http_->is_valid()) return makeError("the TLS certificate or key cannot be read");
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.host);
        if (port_ <= 0) return makeError("cannot listen on " + options_.host);
    } else {
        if (!http_->bind_to_port(options_.host, options_.port)) {
            return makeError("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
        }
        port_ = options_.port;
    }
    return {};
}

void DashboardServer::run() {
    watcher_ = std::thread([this] { watch(); });
    http_->listen_after_bind();
}

void DashboardServer::stop() {
    stopping_ = true;
    watchWake_.notify_all();
    if (http_) http_->stop();
}

void DashboardServer::watch() {
    std::unique_ptr<PgConnection> conn;
    std::string lastStamp;
    std::map<std::string, std::string> lastPlantStamp;
    auto lastTick = std::chrono::steady_clock::now();
    while (!stopping_) {
        if (!conn || !conn->healthy()) {
            conn.reset();
            auto c = PgConnection::open(options_.conninfo);
            if (c) conn = std::move(c.value());
            else if (databaseUp_.exchange(false)) logLine("central database unreachable: " + c.error().message);
        }
        if (conn) {
            auto rows = conn->query(
                "SELECT plant, count(*) || '/' || sum(m3) || '/' || max(mirrored_at) || '/' || coalesce(sum(mixing_s), 0)"
                " FROM batches WHERE work_date >= current_date - 1 GROUP BY plant");
            auto plants = rows ? conn->query("SELECT string_agg(code || ':' || coalesce(last_stored_at::text, '') || ':'"
                                             " || outbox_pending, ',' ORDER BY code) FROM plants")
                               : Result<PgRows>(rows.error());
            if (!rows || !plants) {
                if (databaseUp_.exchange(false)) logLine("central database unreachable: " + (rows ? plants : rows).error().message);
                conn.reset();
                pool_.drop();
            } else {
                std::string stamp = plants->text(0, 0);
                {
                    std::lock_guard lock(plantGenMutex_);
                    for (std::size_t r = 0; r < rows->size(); ++r) {
                        stamp += "|" + rows->text(r, 0) + "=" + rows->text(r, 1);
                    }
                    for (std::size_t r = 0; r < rows->size(); ++r) {
                        std::string& was = lastPlantStamp[rows->text(r, 0)];
                        if (was != rows->text(r, 1)) {
                            was = rows->text(r, 1);
                            ++plantGeneration_[rows->text(r, 0)];
                        }
                    }
                }
                const auto now = std::chrono::steady_clock::now();
                // The mirrors' lag shown on the overview ages even when nothing is stored.
                const bool tick = now - lastTick > std::chrono::seconds(30);
                if (!databaseUp_.exchange(true)) {
                    logLine("central database reachable again");
                    ++generation_;
                } else if (stamp != lastStamp || tick) {
                    ++generation_;
                }
                if (tick) lastTick = now;
                lastStamp = stamp;
            }
        }
        std::unique_lock lock(watchMutex_);
        watchWake_.wait_for(lock, std::chrono::milliseconds(options_.watchMs), [this] { return stopping_.load(); });
    }
}

void DashboardServer::dispatch(const httplib::Request& req, httplib::Response& res) {
    // The time the server spent on the request, for the browser's tools and the bench.
    const auto started = std::chrono::steady_clock::now();
    struct Timing {
        httplib::Response& res;
        std::chrono::steady_clock::time_point started;
        ~Timing() {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            res.set_header("Server-Timing", "app;dur=" + formatNumber(ms, "0.0"));
        }
    } timing{res, started};
    Ctx ctx{req, res, {}, req.path, std::nullopt, "", req.get_header_value("X-Live-Part") == "1"};
    const auto& compiled = compiledRoutes();
    std::size_t route = kRoutes.size();
    for (std::size_t i = 0; i < kRoutes.size(); ++i) {
        if (req.method == kRoutes[i].method && std::regex_match(ctx.path, ctx.match, compiled[i])) {
            route = i;
            break;
        }
    }
    if (route == kRoutes.size()) {
        ctx.refuse(404, "찾을 수 없습니다", "그런 페이지가 없습니다.");
        return;
    }
    // A form sent from another site is refused before anything else (the cookie is
    // SameSite=Strict too; this also covers a browser that ignores that).
    if (req.method == "POST") {
        const std::string origin = req.get_header_value("Origin");
        const std::string site = req.get_header_value("Sec-Fetch-Site");
        const std::string host = req.get_header_value("Host");
        // Sec-Fetch-Site is the browser's own word; without it the Origin must be ours
        // ("null", which a browser sends from an opaque context, is not).
        const bool foreign = !site.empty()
                                 ? site != "same-origin" && site != "none"
                                 : !origin.empty() && origin != std::string(tls_ ? "https://" : "http://") + host;
        if (foreign) {
            ctx.refuse(403, "권한이 없습니다", "다른 사이트에서 보낸 요청은 받지 않습니다.");
            return;
        }
    }
    const Guard guard = kRoutes[route].guard;
    if (guard != Guard::Public || route == kLogin) {
        ctx.token = cookieValue(req, kCookie);
        if (!ctx.token.empty()) {
            auto user = accounts_.sessionUser(ctx.token);
            if (!user) {
                if (guard == Guard::Public) {
                    handle(route, ctx);
                    return;
                }
                ctx.databaseDown();
                return;
            }
            ctx.user = *user;
        }
    }
    if (guard != Guard::Public && !ctx.user) {
        if (ctx.wantsJson() || req.method == "POST" || ctx.livePart) {
            ctx.json(401, "{\"error\":\"로그인이 필요합니다\"}");
        } else {
            res.status = 303;
            res.set_header("Location", "/login");
        }
        return;
    }
    if (guard == Guard::Company && ctx.user->role != Role::Company) {
        ctx.refuse(403, "권한이 없습니다", "이 화면은 본사 사용자만 볼 수 있습니다.");
        return;
    }
    if (guard == Guard::PlantInPath && !ctx.user->maySee(ctx.match[1].str())) {
        logLine("refused " + ctx.user->name + " the data of plant " + ctx.match[1].str());
        ctx.refuse(403, "권한이 없습니다", "다른 플랜트의 자료는 볼 수 없습니다.");
        return;
    }
    handle(route, ctx);
}

void DashboardServer::handle(std::size_t route, Ctx& ctx) {
    switch (route) {
        case kHome: return home(ctx);
        case kLogin: return loginPage(ctx);
        case kLoginPost: return loginPost(ctx);
        case kLogout: return logoutPost(ctx);
        case kStatic: return staticFile(ctx);
        case kOverview: return overviewPage(ctx, false);
        case kApiOverview: return overviewPage(ctx, true);
        case kPlant: return plantPage(ctx, false);
        case kApiPlant: return plantPage(ctx, true);
        case kLive: return live(ctx);
        case kReportAll:
        case kReportPlant: return report(ctx);
        default: ctx.refuse(404, "찾을 수 없습니다", "그런 페이지가 없습니다.");
    }
}

}  // namespace kelmar::fleet_server
