// The fleet overview: every plant's day, its mirror and its dosing alarms, and the
// m³ per hour of every plant as one chart.
#include "core/format.h"
#include "fleet-server/pages.h"
#include "fleet-server/svg_chart.h"

namespace kelmar::fleet_server {

namespace {

// Zero-padded hour, 0 to 23, used for the chart's x labels.
std::string hourLabel(int h) { return formatNumber(h, "00"); }

// One row per report kind with a CSV link, plus a PDF link for every kind except accuracy. Each
// link is base plus the kind, then its extension and the date as a query.
std::string downloads(const std::string& base, const std::string& day) {
    static const std::pair<const char*, const char*> kinds[] = {
        {"day-total", "일 합계"},         {"month-total", "월 합계"},        {"batches", "생산 Data List"},
        {"by-design-day", "일 규격별"}, {"by-design-month", "월 규격별"}, {"by-day", "월 재료량"},
        {"accuracy", "계량 정확도"}};
    std::string s = "<table class=\"downloads\"><tr><th>보고서</th><th>내려받기</th></tr>";
    for (const auto& [kind, caption] : kinds) {
        const std::string href = base + kind;
        s += "<tr><td>" + std::string(caption) + "</td><td><a href=\"" + htmlEscape(href) + ".csv?date=" + day +
             "\">CSV</a>";
        // the dosing accuracy has no printed form at the plant: CSV only
        if (std::string(kind) != "accuracy") s += "<a href=\"" + htmlEscape(href) + ".pdf?date=" + day + "\">PDF</a>";
        s += "</td></tr>";
    }
    return s + "</table>";
}

}  // namespace

// Exposes the same table to other pages, which pass their own base path.
std::string downloadTable(const std::string& base, const std::string& day) { return downloads(base, day); }

// Renders the overview body: a date form that reloads /overview with date, one row per plant, a
// totals row, the hourly chart and the all-plant downloads.
std::string overviewMain(const Overview& o) {
    std::string s = "<h1>전체 플랜트 현황 <small id=\"day\">" + htmlEscape(o.day) + "</small></h1>";
    s += "<form method=\"get\" action=\"/overview\">작업일자 <input name=\"date\" value=\"" + htmlEscape(o.day) +
         "\" size=\"10\"> <button type=\"submit\">보기</button></form>";
    s += "<table id=\"plants\"><tr><th>코드</th><th>플랜트</th><th>생산량 (㎥)</th><th>배치 수</th>"
         "<th>최종 배치</th><th>미러 상태</th><th>계량 정확도 경보 (ASTM C94)</th></tr>";
    double totalM3 = 0;
    long totalBatches = 0;
    for (const PlantToday& p : o.plants) {
        // m3 arrives as text and is read with val, both for the cell and for the total.
        const double m3 = val(p.m3);
        totalM3 += m3;
        totalBatches += p.batches;
        bool current = false;
        // mirrorText sets current, which picks the ok or warn class of the mirror cell.
        const std::string mirror = mirrorText(p, &current);
        std::string alarms;
        // All of the plant's alarms join into one comma-separated cell; with no alarms the cell
        // gets the ok class and text instead.
        for (const DosingAlarm& a : p.alarms) {
            if (!alarms.empty()) alarms += ", ";
            alarms += className(a.materialClass) + " 최대 " + formatNumber(a.worstPct, "0.00") + "% (허용 " +
                      formatNumber(a.tolerancePct, "0.0") + "%)";
        }
        const std::string code = htmlEscape(p.code);
        // The code is escaped for the attribute and the link text, and passed through urlPart for
        // the path.
        s += "<tr data-plant=\"" + code + "\"><td><a href=\"/plant/" + urlPart(p.code) + "\">" + code + "</a></td><td>" +
             htmlEscape(p.name) + "</td><td class=\"n m3\">" + formatNumber(m3, "0.00") +
             "</td><td class=\"n batches\">" + formatNumber(static_cast<double>(p.batches), "0") +
             "</td><td class=\"last\">" + htmlEscape(p.lastBatch.empty() ? "-" : p.lastBatch) + "</td><td class=\"" +
             (current ? "ok" : "warn") + "\">" + htmlEscape(mirror) + "</td><td class=\"" +
             (alarms.empty() ? "ok\">없음" : "alarm\">" + htmlEscape(alarms)) + "</td></tr>";
    }
    s += "<tr class=\"total\"><td colspan=\"2\">합계</td><td class=\"n\" id=\"total-m3\">" +
         formatNumber(totalM3, "0.00") + "</td><td class=\"n\" id=\"total-batches\">" +
         formatNumber(static_cast<double>(totalBatches), "0") + "</td><td colspan=\"3\"></td></tr></table>";

    ChartLayout layout;
    layout.title = "시간별 생산량 (㎥)";
    layout.unit = "㎥";
    layout.id = "chart-hourly";
    layout.width = 900;
    layout.height = 300;
    // Always 24 labels; each plant's series takes its m3 values in the order given.
    for (int h = 0; h < 24; ++h) layout.labels.push_back(hourLabel(h));
    std::vector<ChartSeries> series;
    for (const HourlySeries& h : o.hourly) {
        ChartSeries cs{h.plant, {}};
        for (double v : h.m3) cs.values.emplace_back(v);
        series.push_back(std::move(cs));
    }
    s += "<h2>시간별 생산량</h2>" + lineChart(layout, series);
    s += "<h2>보고서 (전체 플랜트)</h2>" + downloads("/report/all/", o.day);
    return s;
}

}  // namespace kelmar::fleet_server
