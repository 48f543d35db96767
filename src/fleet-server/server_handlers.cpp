// The route handlers of the dashboard server; the guards have run before any of them.
#include "core/format.h"
#include "fleet-server/fleet_data.h"
#include "fleet-server/fleet_reports.h"
#include "fleet-server/pages.h"
#include "fleet-server/server_parts.h"
#include "fleet-server/svg_chart.h"
#include "reports/report_csv.h"

namespace kelmar::fleet_server {

namespace {
// The session cookie's name: loginPost sets it to the token and logoutPost clears it with
// Max-Age=0, and both use Path=/ so the clearing cookie replaces the one that was set.
constexpr const char* kCookie = "kelmar_session";
}

// A live part (livePart set) gets only the main section, which the page's script swaps in; any
// other answer wraps the section in the full shell, with the user's menu or with none when nobody
// is logged in.
void DashboardServer::Ctx::page(int status, const std::string& title, const std::string& main) {
    res.status = status;
    if (livePart) res.set_content(main, "text/html; charset=utf-8");
    else res.set_content(pageShell(title, user ? &*user : nullptr, main), "text/html; charset=utf-8");
}

void DashboardServer::Ctx::json(int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json; charset=utf-8");
}

// /api/ and /report/ paths get a JSON object with an "error" field, which a script or a download
// can read; every other path gets a message page under the heading.
void DashboardServer::Ctx::refuse(int status, const std::string& heading, const std::string& text) {
    if (wantsJson()) json(status, "{\"error\":" + jsonText(text) + "}");
    else page(status, heading, messageMain(heading, text));
}

// Always 503; the JSON form carries "database":"down", the same field and value that /api/live
// reports.
void DashboardServer::Ctx::databaseDown() {
    if (wantsJson()) json(503, "{\"database\":\"down\",\"error\":" + jsonText(kDatabaseDown) + "}");
    else page(503, kDatabaseDown, databaseDownMain());
}

// A nullopt return means the answer (400 or 503) is already written, so each caller returns at
// once without answering again. An empty date parameter counts as absent: "?date=" gives today,
// while a date outside the stated range gives 400.
std::optional<std::string> DashboardServer::Ctx::day(PgConnection& conn) {
    if (req.has_param("date") && !req.get_param_value("date").empty()) {
        auto d = parseDay(req.get_param_value("date"));
        if (!d) refuse(400, "잘못된 요청", "작업일자는 2001-01-01부터 2099-12-31 사이의 yyyy-mm-dd입니다.");
        return d;
    }
    // Today is taken from the database's current_date, not the server's clock, so the day shown
    // agrees with the dates the database stores.
    auto today = conn.query("SELECT current_date::text");
    if (!today) {
        databaseDown();
        return std::nullopt;
    }
    return today->text(0, 0);
}

// ctx.user is dereferenced unchecked, so a user must be set. Company users go to /overview, plant
// managers to their own plant's page, the code escaped for the path.
void DashboardServer::home(Ctx& ctx) {
    ctx.res.status = 303;
    ctx.res.set_header("Location", ctx.user->role == Role::Company ? std::string("/overview")
                                                                   : "/plant/" + urlPart(ctx.user->plant));
}

void DashboardServer::loginPage(Ctx& ctx) {
    // A user with a live session is sent on as if just logged in.
    if (ctx.user) return home(ctx);
    ctx.page(200, "로그인", loginMain("", ""));
}

void DashboardServer::loginPost(Ctx& ctx) {
    const std::string name = ctx.req.get_param_value("user");
    const std::string password = ctx.req.get_param_value("password");
    const std::string userKey = "user:" + name;
    const std::string addrKey = "addr:" + ctx.req.remote_addr;
    // The name and the address are throttled separately and the longer wait wins; for example 2.3
    // s on the name and 0 on the address gives 2.3, sent as Retry-After 3.
    const double wait = std::max(throttle_.waitFor(userKey), throttle_.waitFor(addrKey));
    if (wait > 0) {
        const std::string seconds = formatNumber(std::ceil(wait), "0");
        ctx.res.set_header("Retry-After", seconds);
        // The user is cleared on every refusal so the login page is drawn without a menu.
        ctx.user.reset();
        ctx.page(429, "로그인", loginMain("로그인 시도가 너무 많습니다. " + seconds + "초 뒤에 다시 시도하십시오.", name));
        return;
    }
    std::optional<User> user;
    // A name over 64 bytes or a password over 256 is never checked and falls through to the
    // refusal. A failed check is the database being unreachable: it answers 503 and counts as no
    // failed attempt.
    if (!name.empty() && name.size() <= 64 && password.size() <= 256) {
        auto checked = accounts_.check(name, password);
        if (!checked) {
            ctx.user.reset();
            ctx.page(503, "로그인", loginMain(kDatabaseDown, name));
            return;
        }
        user = *checked;
    }
    if (!user) {
        // An empty form checked nothing and counts against nobody.
        if (!name.empty()) {
            // A failure counts against both keys, but a success clears only the name's key, so an
            // address that keeps failing on other names stays slowed.
            throttle_.failed(userKey);
            throttle_.failed(addrKey);
        }
        // The name as typed, cut and without control characters, so no line can be forged.
        std::string shown = name.substr(0, 64);
        for (char& ch : shown) {
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
        }
        logLine("login refused for \"" + shown + "\" from " + ctx.req.remote_addr);
        ctx.user.reset();
        ctx.page(401, "로그인", loginMain("사용자 이름이나 비밀번호가 맞지 않습니다.", name));
        return;
    }
    throttle_.succeeded(userKey);
    auto token = accounts_.openSession(*user, ctx.req.remote_addr);
    if (!token) {
        ctx.user.reset();
        ctx.page(503, "로그인", loginMain(kDatabaseDown, name));
        return;
    }
    logLine("login " + user->name + " from " + ctx.req.remote_addr);
    // Max-Age follows the configured session length, e.g. 12 hours gives 43200 seconds; Secure is
    // added only over TLS, because a browser does not send a Secure cookie back over plain HTTP.
    const long maxAge = static_cast<long>(options_.sessionHours * 3600);
    ctx.res.set_header("Set-Cookie", std::string(kCookie) + "=" + *token + "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" +
                                         std::to_string(maxAge) + (tls_ ? "; Secure" : ""));
    // The user is set before home so the redirect goes to this user's page.
    ctx.user = *user;
    home(ctx);
}

void DashboardServer::logoutPost(Ctx& ctx) {
    // The session is closed in the database first; when that fails the cookie stays as it is and
    // the answer is 503.
    if (auto s = accounts_.closeSession(ctx.token); !s) return ctx.databaseDown();
    logLine("logout " + ctx.user->name);
    ctx.res.set_header("Set-Cookie", std::string(kCookie) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0" +
                                         (tls_ ? "; Secure" : ""));
    ctx.res.status = 303;
    ctx.res.set_header("Location", "/login");
}

void DashboardServer::staticFile(Ctx& ctx) {
    // Match group 1 "app.js" gets the script; any other name the route admits gets the style
    // sheet.
    if (ctx.match[1].str() == "app.js") ctx.res.set_content(appScript(), "text/javascript; charset=utf-8");
    else ctx.res.set_content(styleSheet(), "text/css; charset=utf-8");
}

void DashboardServer::live(Ctx& ctx) {
    // Company users poll the fleet-wide counter.
    long generation = generation_.load();
    if (ctx.user->role == Role::Plant) {
        // A plant manager's page changes only with its own plant's batches.
        std::lock_guard lock(plantGenMutex_);
        // operator[] inserts 0 for a plant that has not stored anything yet, so its page polls 0
        // until the plant's first batch.
        generation = plantGeneration_[ctx.user->plant];
    }
    ctx.json(200, "{\"generation\":" + std::to_string(generation) + ",\"database\":\"" +
                      (databaseUp_.load() ? "up" : "down") + "\"}");
}

void DashboardServer::overviewPage(Ctx& ctx, bool json) {
    auto conn = pool_.acquire();
    if (!conn) return ctx.databaseDown();
    const auto day = ctx.day(**conn);
    if (!day) return;
    // One rendering per change of the database serves every open overview.
    const long generation = generation_.load();
    // JSON and HTML are cached apart and per day: "json:" or "html:" followed by the day.
    const std::string key = (json ? "json:" : "html:") + *day;
    {
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find(key);
        // With pageCache off the cache is still filled but never read.
        if (options_.pageCache && it != cache_.end() && it->second.first == generation) {
            if (json) return ctx.json(200, it->second.second);
            return ctx.page(200, "전체 플랜트", it->second.second);
        }
    }
    auto overview = readOverview(**conn, *day);
    if (!overview) {
        logLine("overview: " + overview.error().message);
        return ctx.databaseDown();
    }
    // A plant's alarms are read again only when it has stored something since.
    for (PlantToday& p : overview->plants) {
        long plantGeneration = 0;
        {
            std::lock_guard lock(plantGenMutex_);
            // The same operator[] rule: a plant not seen yet has generation 0.
            plantGeneration = plantGeneration_[p.code];
        }
        const std::string key = p.code + "|" + *day;
        {
            std::lock_guard lock(cacheMutex_);
            auto it = alarms_.find(key);
            // Alarms cached under "code|day" stay valid until that plant's own generation moves,
            // so a batch at one plant does not cause every plant's alarms to be read again.
            if (it != alarms_.end() && it->second.generation == plantGeneration) {
                p.alarms = it->second.alarms;
                continue;
            }
        }
        auto alarms = readDosingAlarms(**conn, p.code, *day);
        if (!alarms) {
            logLine("overview: " + alarms.error().message);
            // One failed read abandons the whole page with 503; alarms already read for earlier
            // plants stay cached.
            return ctx.databaseDown();
        }
        p.alarms = *alarms;
        std::lock_guard lock(cacheMutex_);
        alarms_[key] = PlantAlarms{plantGeneration, *alarms};
    }
    std::string body;
    if (json) {
        // The JSON is built by hand: every text goes through jsonText, and m3 is sent as a string
        // with two decimals.
        body = "{\"day\":" + jsonText(overview->day) + ",\"plants\":[";
        for (std::size_t i = 0; i < overview->plants.size(); ++i) {
            const PlantToday& p = overview->plants[i];
            bool current = false;
            const std::string mirror = mirrorText(p, &current);
            body += std::string(i ? "," : "") + "{\"code\":" + jsonText(p.code) + ",\"name\":" + jsonText(p.name) +
                    ",\"m3\":" + jsonText(formatNumber(val(p.m3), "0.00")) + ",\"batches\":" +
                    std::to_string(p.batches) + ",\"last_batch\":" + jsonText(p.lastBatch) +
                    ",\"mirror\":" + jsonText(mirror) + ",\"mirror_current\":" + (current ? "true" : "false") +
                    ",\"alarms\":[";
            for (std::size_t k = 0; k < p.alarms.size(); ++k) {
                body += std::string(k ? "," : "") + jsonText(p.alarms[k].materialClass);
            }
            body += "]}";
        }
        body += "]}";
    } else {
        body = overviewMain(*overview);
    }
    {
        std::lock_guard lock(cacheMutex_);
        // Stored under the generation read before the data.
        cache_[key] = {generation, body};
    }
    if (json) ctx.json(200, body);
    else ctx.page(200, "전체 플랜트", body);
}

void DashboardServer::plantPage(Ctx& ctx, bool json) {
    auto conn = pool_.acquire();
    if (!conn) return ctx.databaseDown();
    const auto day = ctx.day(**conn);
    if (!day) return;
    const std::string code = ctx.match[1].str();
    // An error is the database (503); an empty inner value means no such plant (404). The guard
    // has checked who may ask, not whether the code exists.
    auto page = readPlantPage(**conn, code, *day);
    if (!page) {
        logLine("plant page: " + page.error().message);
        return ctx.databaseDown();
    }
    if (!*page) return ctx.refuse(404, "찾을 수 없습니다", "그런 플랜트가 없습니다.");
    const PlantPage& p = **page;
    if (!json) return ctx.page(200, "플랜트 " + p.code, plantMain(p, ctx.user->role == Role::Company));
    // The total is summed from the unformatted values and formatted once, so it need not equal the
    // sum of the two-decimal lines.
    double m3 = 0;
    std::string body = "{\"code\":" + jsonText(p.code) + ",\"name\":" + jsonText(p.name) + ",\"day\":" +
                       jsonText(p.day) + ",\"batches\":[";
    for (std::size_t i = 0; i < p.batches.size(); ++i) {
        const BatchLine& b = p.batches[i];
        m3 += val(b.m3);
        body += std::string(i ? "," : "") + "{\"serial\":" + std::to_string(b.serial) + ",\"time\":" + jsonText(b.time) +
                ",\"design\":" + std::to_string(b.designCode) + ",\"m3\":" + jsonText(formatNumber(val(b.m3), "0.00")) +
                ",\"truck\":" + std::to_string(b.truck) + ",\"hand_entered\":" + (b.handEntered ? "true" : "false") + "}";
    }
    body += "],\"m3\":" + jsonText(formatNumber(m3, "0.00")) + "}";
    ctx.json(200, body);
}

void DashboardServer::report(Ctx& ctx) {
    // A std::smatch counts the whole match as well as the groups: size 3 for /report/all/KIND.EXT,
    // size 4 for /report/PLANT/KIND.EXT, so the groups shift by one.
    const bool all = ctx.match.size() == 3;  // /report/all/KIND.EXT has two groups
    const std::string plant = all ? "" : ctx.match[1].str();
    const std::string kind = ctx.match[all ? 1 : 2].str();
    const std::string ext = ctx.match[all ? 2 : 3].str();
    // The kind is checked before a connection is taken, so an unknown report costs no database
    // work.
    if (!isFleetReportName(kind)) return ctx.refuse(404, "찾을 수 없습니다", "그런 보고서가 없습니다.");
    auto conn = pool_.acquire();
    if (!conn) return ctx.databaseDown();
    const auto day = ctx.day(**conn);
    if (!day) return;
    if (!all) {
        // A plant in the path must exist in plants, so an unknown code answers 404 instead of an
        // empty report.
        auto known = (*conn)->query("SELECT 1 FROM plants WHERE code = $1", {plant});
        if (!known) return ctx.databaseDown();
        if (known->size() == 0) return ctx.refuse(404, "찾을 수 없습니다", "그런 플랜트가 없습니다.");
    }
    auto report = buildFleetReport(**conn, kind, plant, *day);
    if (!report) {
        logLine("report: " + report.error().message);
        return ctx.databaseDown();
    }
    // The file name is built as "all" or the escaped plant code, then the kind, the day and the
    // extension, joined by hyphens.
    const std::string file = (all ? std::string("all") : urlPart(plant)) + "-" + kind + "-" + *day + "." + ext;
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + file + "\"");
    if (ext == "csv") {
        ctx.res.set_content(reportCsv(*report), "text/csv; charset=utf-8");
        return;
    }
    // PDF needs a renderer, and the accuracy report is CSV only; both cases answer 404 as a JSON
    // error.
    if (!pdf_ || kind == "accuracy") return ctx.refuse(404, "찾을 수 없습니다", "이 보고서는 CSV로만 받을 수 있습니다.");
    auto bytes = pdf_(*report, all ? "전체 플랜트" : "플랜트 " + plant);
    if (!bytes) {
        logLine("report PDF: " + bytes.error().message);
        return ctx.refuse(500, "오류", "PDF를 만들 수 없습니다.");
    }
    ctx.res.set_content(*bytes, "application/pdf");
}

}  // namespace kelmar::fleet_server
