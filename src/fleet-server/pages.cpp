#include "fleet-server/pages.h"

#include <cctype>
#include <cstdio>

#include "core/format.h"
#include "fleet-server/svg_chart.h"

namespace kelmar::fleet_server {

std::string urlPart(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') out += static_cast<char>(c);
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string pageShell(const std::string& title, const User* user, const std::string& main) {
    std::string s =
        "<!DOCTYPE html><html lang=\"ko\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" + htmlEscape(title) + " - 레미콘 플랜트 현황</title>"
        "<link rel=\"stylesheet\" href=\"/static/style.css\">"
        "<script src=\"/static/app.js\" defer></script></head><body>"
        "<header><span class=\"brand\">레미콘 플랜트 현황</span>";
    if (user != nullptr) {
        if (user->role == Role::Company) s += "<a href=\"/overview\">전체 플랜트</a>";
        else s += "<a href=\"/plant/" + htmlEscape(user->plant) + "\">플랜트 " + htmlEscape(user->plant) + "</a>";
        s += "<span class=\"who\">" + htmlEscape(user->name) + "</span>"
             "<form method=\"post\" action=\"/logout\" class=\"logout\"><button id=\"logout\" type=\"submit\">로그아웃"
             "</button></form>";
    }
    s += "</header><div id=\"dbdown\" class=\"banner\" hidden>" + std::string(kDatabaseDown) +
         ". 연결되면 화면이 저절로 다시 채워집니다.</div>";
    s += "<main id=\"live\"" + std::string(user != nullptr ? " data-live=\"1\"" : "") + ">" + main + "</main>";
    return s + "</body></html>";
}

std::string loginMain(const std::string& message, const std::string& name) {
    std::string s = "<h1>로그인</h1>";
    if (!message.empty()) s += "<p class=\"error\" id=\"login-message\">" + htmlEscape(message) + "</p>";
    s += "<form method=\"post\" action=\"/login\" class=\"login\">"
         "<label>사용자 <input name=\"user\" id=\"user\" autocomplete=\"username\" maxlength=\"64\" value=\"" +
         htmlEscape(name) + "\"></label>"
         "<label>비밀번호 <input name=\"password\" id=\"password\" type=\"password\" autocomplete=\"current-password\""
         " maxlength=\"256\"></label>"
         "<button type=\"submit\" id=\"login\">로그인</button></form>";
    return s;
}

std::string databaseDownMain() {
    return "<h1>" + std::string(kDatabaseDown) + "</h1><p class=\"error\" id=\"db-down\">" + kDatabaseDown +
           ". 연결되면 화면이 저절로 다시 채워집니다.</p>";
}

std::string messageMain(const std::string& heading, const std::string& text) {
    return "<h1>" + htmlEscape(heading) + "</h1><p class=\"error\">" + htmlEscape(text) + "</p>";
}

std::string mirrorText(const PlantToday& p, bool* current) {
    *current = false;
    if (!p.contactAgeS) return "연결 기록 없음";
    const double age = *p.contactAgeS;
    if (age <= 60 && p.outboxPending == 0) {
        *current = true;
        return "최신";
    }
    std::string s = "지연 ";
    if (age < 60) s += formatNumber(age, "0") + "초";
    else if (age < 3600) s += formatNumber(intFloor(age / 60), "0") + "분";
    else if (age < 172800) s += formatNumber(intFloor(age / 3600), "0") + "시간";
    else s += formatNumber(intFloor(age / 86400), "0") + "일";
    if (p.outboxPending > 0) s += " · 대기 " + formatNumber(static_cast<double>(p.outboxPending), "0") + "건";
    return s;
}

const std::string& styleSheet() {
    static const std::string css = R"css(
body{font-family:"NanumGothic","Noto Sans KR",sans-serif;margin:0;background:#f4f5f7;color:#222}
header{background:#1d3557;color:#fff;padding:8px 16px;display:flex;gap:16px;align-items:center}
header a{color:#fff}.brand{font-weight:bold;margin-right:16px}.who{margin-left:auto}
.logout{margin:0}main{padding:12px 16px}h1{font-size:20px;margin:8px 0}h2{font-size:16px;margin:18px 0 6px}
table{border-collapse:collapse;background:#fff;font-size:13px}th,td{border:1px solid #ccd;padding:3px 6px}
th{background:#e8ecf2}td.n{text-align:right;font-variant-numeric:tabular-nums}tr.total td{font-weight:bold;background:#eef}
.ok{color:#1a7f37}.warn{color:#b35900;font-weight:bold}.alarm{color:#c00;font-weight:bold}
.hand{color:#7a3;font-weight:bold}td.out{background:#fdd}small{color:#667}
.banner{background:#c00;color:#fff;padding:8px 16px;font-weight:bold}.error{color:#c00}
svg.chart{background:#fff;border:1px solid #ccd;margin:4px 0}svg .grid{stroke:#e3e6ea}svg .ax{font-size:11px;fill:#555}
svg .ct{font-size:13px;font-weight:bold;fill:#222}.login label{display:block;margin:8px 0}
.downloads a{margin-right:8px}.scroll{overflow-x:auto}
)css";
    return css;
}

const std::string& appScript() {
    // Short polling of /api/live every 0.7 s: the server answers from memory, so a
    // waiting page costs nearly nothing; when the figures changed the live part of the
    // page is fetched again and swapped in place.
    static const std::string js = R"js(
(function () {
  var main = document.getElementById('live');
  if (!main || !main.dataset.live) return;
  var banner = document.getElementById('dbdown');
  var generation = null, busy = false;
  function refresh() {
    return fetch(location.pathname + location.search, {headers: {'X-Live-Part': '1'}, credentials: 'same-origin'})
      .then(function (r) {
        if (r.status === 401) { location.href = '/login'; return null; }
        return r.text();
      })
      .then(function (html) { if (html !== null) main.innerHTML = html; });
  }
  function poll() {
    if (busy) return;
    busy = true;
    fetch('/api/live', {credentials: 'same-origin', cache: 'no-store'})
      .then(function (r) {
        if (r.status === 401) { location.href = '/login'; throw new Error('logged out'); }
        return r.json();
      })
      .then(function (s) {
        banner.hidden = s.database === 'up';
        if (s.database !== 'up') return null;
        var changed = generation !== null && s.generation !== generation;
        var wasDown = main.querySelector('#db-down') !== null;
        generation = s.generation;
        if (changed || wasDown) return refresh();
        return null;
      })
      .catch(function () { banner.hidden = false; })
      .then(function () { busy = false; });
  }
  poll();
  setInterval(poll, 700);
})();
)js";
    return js;
}

}  // namespace kelmar::fleet_server
