// One plant's day: its batches with set against weighed per bin, its production per
// hour, what each bin used per day of the month and its dosing accuracy over 30 days.
#include "core/format.h"
#include "fleet-server/pages.h"
#include "fleet-server/svg_chart.h"

namespace kelmar::fleet_server {

std::string downloadTable(const std::string& base, const std::string& day);

namespace {

std::string batchTable(const PlantPage& p) {
    // One pattern per bin column, from the values the plant stored.
    std::vector<std::string> patterns;
    for (const BinColumn& b : p.bins) {
        std::vector<std::string> values;
        for (const BatchLine& line : p.batches) {
            for (const MaterialCell& c : line.materials) {
                if (c.bin == b.bin) {
                    values.push_back(c.setKg);
                    values.push_back(c.weighedKg);
                }
            }
        }
        patterns.push_back(patternFor(values));
    }
    std::string s = "<div class=\"scroll\"><table id=\"batches\"><tr><th>번호</th><th>시각</th><th>배합</th>"
                    "<th>㎥</th><th>차량</th><th>배치</th><th>구분</th>";
    for (const BinColumn& b : p.bins) s += "<th>" + htmlEscape(b.name) + "<br><small>계량/설정</small></th>";
    s += "</tr>";
    double m3 = 0;
    for (const BatchLine& b : p.batches) {
        m3 += val(b.m3);
        s += "<tr data-serial=\"" + std::to_string(b.serial) + "\"><td class=\"n\">" +
             formatNumber(b.serial, "0") + "</td><td>" + htmlEscape(b.time) + "</td><td>" +
             formatNumber(b.designCode, "0000") + " " + htmlEscape(trimmed(b.designName)) + "</td><td class=\"n\">" +
             formatNumber(val(b.m3), "0.00") + "</td><td class=\"n\">" + formatNumber(b.truck, "0") +
             "</td><td class=\"n\">" + formatNumber(b.batchNo, "0") +
             (b.batchOf ? "/" + formatNumber(*b.batchOf, "0") : std::string()) + "</td><td>" +
             (b.handEntered ? "<span class=\"hand\" title=\"손으로 입력한 배치\">수동</span>" : "자동") + "</td>";
        for (std::size_t k = 0; k < p.bins.size(); ++k) {
            const MaterialCell* cell = nullptr;
            for (const MaterialCell& c : b.materials) {
                if (c.bin == p.bins[k].bin) cell = &c;
            }
            if (cell == nullptr) {
                s += "<td></td>";
                continue;
            }
            s += std::string("<td class=\"n") + (cell->outside ? " out" : "") + "\"" +
                 (cell->errorPct.empty() ? "" : " title=\"오차 " + formatNumber(val(cell->errorPct), "0.00") + "%\"") +
                 ">" + formatNumber(val(cell->weighedKg), patterns[k]) + "<br><small>" +
                 formatNumber(val(cell->setKg), patterns[k]) + "</small></td>";
        }
        s += "</tr>";
    }
    s += "<tr class=\"total\"><td colspan=\"3\">합계 " + formatNumber(static_cast<double>(p.batches.size()), "0") +
         " 배치</td><td class=\"n\" id=\"plant-m3\">" + formatNumber(m3, "0.00") + "</td><td colspan=\"" +
         std::to_string(3 + p.bins.size()) + "\"></td></tr></table></div>";
    if (p.batches.empty()) s += "<p>이 날 저장된 배치가 없습니다.</p>";
    return s;
}

std::string monthTable(const PlantPage& p) {
    std::vector<std::string> patterns;
    for (std::size_t k = 0; k < p.monthBins.size(); ++k) {
        std::vector<std::string> values;
        for (const DayConsumption& d : p.month) values.push_back(d.weighedKg[k]);
        patterns.push_back(patternFor(values));
    }
    std::string s = "<div class=\"scroll\"><table id=\"month\"><tr><th>날짜</th><th>㎥</th>";
    for (const BinColumn& b : p.monthBins) s += "<th>" + htmlEscape(b.name) + "</th>";
    s += "</tr>";
    double m3 = 0;
    std::vector<double> sums(p.monthBins.size());
    for (const DayConsumption& d : p.month) {
        m3 += val(d.m3);
        s += "<tr><td>" + htmlEscape(d.day) + "</td><td class=\"n\">" + formatNumber(val(d.m3), "0.00") + "</td>";
        for (std::size_t k = 0; k < d.weighedKg.size(); ++k) {
            sums[k] += val(d.weighedKg[k]);
            s += "<td class=\"n\">" + (d.weighedKg[k].empty() ? "" : formatNumber(val(d.weighedKg[k]), patterns[k])) +
                 "</td>";
        }
        s += "</tr>";
    }
    s += "<tr class=\"total\"><td>누계</td><td class=\"n\">" + formatNumber(m3, "0.00") + "</td>";
    for (std::size_t k = 0; k < sums.size(); ++k) s += "<td class=\"n\">" + formatNumber(sums[k], patterns[k]) + "</td>";
    return s + "</tr></table></div>";
}

std::string accuracyPart(const PlantPage& p) {
    ChartLayout layout;
    layout.title = "계량 정확도: ASTM C94 허용 오차 안의 비율 (최근 30일)";
    layout.unit = "%";
    layout.id = "chart-accuracy";
    layout.labels = p.accuracyDays;
    layout.fixedMax = 100;
    std::vector<ChartSeries> series;
    for (const ClassAccuracy& a : p.accuracy) {
        ChartSeries cs{className(a.materialClass), {}};
        for (const auto& v : a.dailyInsideShare) cs.values.push_back(v ? std::optional<double>(*v * 100) : std::nullopt);
        series.push_back(std::move(cs));
    }
    std::string s = lineChart(layout, series);
    s += "<table id=\"accuracy\"><tr><th>재료</th><th>계량 수</th><th>평균 오차 (%)</th><th>최대 오차 (%)</th>"
         "<th>허용 오차 (%)</th><th>허용 안 비율 (%)</th></tr>";
    for (const ClassAccuracy& a : p.accuracy) {
        s += "<tr><td>" + className(a.materialClass) + "</td><td class=\"n\">" +
             formatNumber(static_cast<double>(a.weighings), "0") + "</td><td class=\"n\">" +
             formatNumber(a.meanAbsPct, "0.00") + "</td><td class=\"n" + (a.worstPct > a.tolerancePct ? " out" : "") +
             "\">" + formatNumber(a.worstPct, "0.00") + "</td><td class=\"n\">" + formatNumber(a.tolerancePct, "0.0") +
             "</td><td class=\"n\">" + formatNumber(a.insideShare * 100, "0.0") + "</td></tr>";
    }
    return s + "</table>";
}

}  // namespace

std::string plantMain(const PlantPage& p, bool company) {
    const std::string code = htmlEscape(p.code);
    std::string s = "<h1>플랜트 " + code + " · " + htmlEscape(p.name) + " <small id=\"day\">" + htmlEscape(p.day) +
                    "</small></h1>";
    if (company) s += "<p><a href=\"/overview\">← 전체 플랜트</a></p>";
    s += "<form method=\"get\" action=\"/plant/" + urlPart(p.code) + "\">작업일자 <input name=\"date\" value=\"" +
         htmlEscape(p.day) + "\" size=\"10\"> <button type=\"submit\">보기</button></form>";
    s += "<h2>배치 목록</h2>" + batchTable(p);
    ChartLayout hourly;
    hourly.title = "시간별 생산량 (㎥)";
    hourly.unit = "㎥";
    hourly.id = "chart-plant-hourly";
    ChartSeries bars{p.code, {}};
    for (int h = 0; h < 24; ++h) {
        hourly.labels.push_back(formatNumber(h, "00"));
        bars.values.emplace_back(p.hourlyM3[h]);
    }
    s += "<h2>시간별 생산량</h2>" + barChart(hourly, bars);
    s += "<h2>월 재료 소비량 (계량값, kg)</h2>" + monthTable(p);
    s += "<h2>계량 정확도</h2>" + accuracyPart(p);
    s += "<h2>보고서</h2>" + downloadTable("/report/" + urlPart(p.code) + "/", p.day);
    return s;
}

}  // namespace kelmar::fleet_server
