/*
 * Builds the fleet dashboard's reports from the central batch tables as a Report of text cells.
 * buildFleetReport picks a GroupSpec by kind. readGroups then runs two grouped queries over
 * batches: m³ per group first, then weighed kg per group and bin, gathering the bin columns as it
 * goes. The rows, the per-bin number patterns, a final sum row and a production chart are all laid
 * out from those groups. The accuracy kind skips this path and reads dosing_accuracy joined with
 * c94_tolerance. Every query takes the plant as $1 (NULL for every plant) and the day as $2.
 */
#include "fleet-server/fleet_reports.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/format.h"
#include "fleet-server/fleet_data.h"

namespace kelmar::fleet_server {

namespace {

// What one kind groups by, as fixed SQL fragments over `batches b` (no text from the
// request ever reaches them; the date and plant are parameters $1, $2, $3).
struct GroupSpec {
    // An SQL expression that is cast to text for grouping. The two totals use a quoted literal, so
    // all rows of a plant fall into one group whose key reads D.To or M.To.
    const char* key;    // the group's key
    const char* label;  // its caption, or NULL
    const char* where;  // the dates
    // The ORDER BY term that follows the plant. Grouped kinds use an aggregate so the term stays
    // valid under GROUP BY; the totals use the constant 1.
    const char* order;
};

constexpr const char* kDay = "b.work_date = $2::date";
// The month runs from the first of $2's month up to $2 itself, not to the end of the month.
constexpr const char* kMonth = "b.work_date BETWEEN date_trunc('month', $2::date)::date AND $2::date";

// Only DayTotal and MonthTotal look at month: false gives the day total over kDay, true the
// month-to-date total over kMonth. Any kind not listed gets nullopt.
std::optional<GroupSpec> groupOf(ReportKind kind, bool month) {
    switch (kind) {
        case ReportKind::DayTotal:
        case ReportKind::MonthTotal:
            return month ? GroupSpec{"'M.To'", "NULL", kMonth, "1"} : GroupSpec{"'D.To'", "NULL", kDay, "1"};
        case ReportKind::Batches:
            return GroupSpec{"b.serial", "min(to_char(b.stored_at, 'HH24:MI:SS'))", kDay, "min(b.serial)"};
        case ReportKind::ByDesignDay:
            return GroupSpec{"b.design_code", "min(b.design_name)", kDay, "min(b.design_code)"};
        case ReportKind::ByDesignMonth:
            return GroupSpec{"b.design_code", "min(b.design_name)", kMonth, "min(b.design_code)"};
        case ReportKind::ByDay:
            // Ordering by min(work_date) keeps the day-of-month groups in calendar order.
            return GroupSpec{"to_char(b.work_date, 'DD')", "NULL", kMonth, "min(b.work_date)"};
        default:
            return std::nullopt;
    }
}

// One report row before formatting. m3 and handEntered are the group's sum and its any-row flag;
// kg is filled only by the second query.
struct Group {
    std::string plant, key, label;
    double m3 = 0;
    bool handEntered = false;
    std::map<std::string, std::string> kg;  // bin name -> weighed sum (numeric text)
};

// Appends to out rather than replacing it, so MonthTotal can call it twice. bins gathers every
// (bin number, bin name) seen, and its ordering later fixes the order of the bin columns.
Status readGroups(PgConnection& conn, const GroupSpec& g, const std::optional<std::string>& plant,
                  const std::string& day, std::vector<Group>& out, std::map<std::pair<int, std::string>, int>& bins) {
    const std::string plantWhere = " AND ($1::text IS NULL OR b.plant = $1)";
    const std::string heads = std::string("SELECT b.plant, ") + g.key + "::text, " + g.label +
                              ", sum(b.m3), bool_or(b.hand_entered) FROM batches b WHERE " + g.where + plantWhere +
                              " GROUP BY 1, 2 ORDER BY 1, " + g.order;
    auto rows = conn.query(heads, {plant, day});
    if (!rows) return rows.error();
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    for (std::size_t r = 0; r < rows->size(); ++r) {
        // Postgres renders a boolean as t or f in text form.
        Group gr{rows->text(r, 0), rows->text(r, 1), rows->text(r, 2), rows->number(r, 3), rows->text(r, 4) == "t", {}};
        // The index is local to this call and points at positions in out after any earlier groups.
        // Material rows below therefore attach only to groups read by this call.
        index[{gr.plant, gr.key}] = out.size();
        out.push_back(std::move(gr));
    }
    const std::string kgs = std::string("SELECT b.plant, ") + g.key + "::text, m.bin_name, min(m.bin), sum(m.weighed_kg)" +
                            " FROM batches b JOIN batch_materials m USING (plant, work_date, serial) WHERE " + g.where +
                            plantWhere + " GROUP BY 1, 2, 3";
    auto mats = conn.query(kgs, {plant, day});
    if (!mats) return mats.error();
    for (std::size_t r = 0; r < mats->size(); ++r) {
        auto it = index.find({mats->text(r, 0), mats->text(r, 1)});
        // A material row whose group has no head row is dropped.
        if (it == index.end()) continue;
        const std::string name = mats->text(r, 2);
        // Keyed by bin number first, so the columns sort by bin, then by name. emplace leaves an
        // existing key and its value untouched.
        bins.emplace(std::make_pair(static_cast<int>(mats->number(r, 3)), name), 0);
        // The sum is kept as the database's text so patternFor later sees the digits as stored.
        out[it->second].kg[name] = mats->text(r, 4);
    }
    return {};
}

// Month-to-date accuracy per plant and material class. Mean error and in-tolerance share are
// averaged weighted by the weighings count, and the worst error is the maximum. The share is a
// fraction and is shown times 100. No total row or chart is added.
Result<Report> accuracyReport(PgConnection& conn, const std::optional<std::string>& plant, const std::string& day) {
    auto rows = conn.query(
        "SELECT a.plant, a.material_class, sum(a.weighings), sum(a.mean_abs_error_pct * a.weighings) / sum(a.weighings),"
        " max(a.worst_error_pct), min(t.tolerance_pct), sum(a.inside_c94_share * a.weighings) / sum(a.weighings)"
        " FROM dosing_accuracy a JOIN c94_tolerance t USING (material_class)"
        " WHERE a.work_date BETWEEN date_trunc('month', $2::date)::date AND $2::date"
        " AND ($1::text IS NULL OR a.plant = $1)"
        " GROUP BY a.plant, a.material_class"
        " ORDER BY a.plant, array_position(ARRAY['aggregate','cement','water','admixture'], a.material_class)",
        {plant, day});
    if (!rows) return rows.error();
    Report report;
    report.kind = ReportKind::ByDay;
    report.columns = {"플랜트", "재료", "계량 수", "평균 오차 (%)", "최대 오차 (%)", "허용 오차 (%)", "허용 안 비율 (%)"};
    report.numeric = {false, false, true, true, true, true, true};
    for (std::size_t r = 0; r < rows->size(); ++r) {
        report.rows.push_back(ReportRow{{rows->text(r, 0), className(rows->text(r, 1)),
                                         formatNumber(rows->number(r, 2), "0"), formatNumber(rows->number(r, 3), "0.00"),
                                         formatNumber(rows->number(r, 4), "0.00"), formatNumber(rows->number(r, 5), "0.0"),
                                         formatNumber(rows->number(r, 6) * 100, "0.0")},
                                        false, false});
    }
    return report;
}

}  // namespace

// True for accuracy and for any kind reportKindNamed knows except Designs and Title.
bool isFleetReportName(const std::string& name) {
    if (name == "accuracy") return true;
    const auto kind = reportKindNamed(name);
    return kind && *kind != ReportKind::Designs && *kind != ReportKind::Title;
}

Result<Report> buildFleetReport(PgConnection& conn, const std::string& kindName, const std::string& plantCode,
                                const std::string& day) {
    // An empty code becomes nullopt, which the queries send as NULL so the plant filter passes
    // every plant.
    const std::optional<std::string> plant = plantCode.empty() ? std::nullopt : std::optional<std::string>(plantCode);
    std::string date = day;
    // Only the report's date loses its dashes (yyyy-mm-dd becomes yyyymmdd); the queries still get
    // day as given.
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    if (kindName == "accuracy") {
        auto r = accuracyReport(conn, plant, day);
        if (r) r->date = date;
        return r;
    }
    const auto kind = reportKindNamed(kindName);
    // Both checks are needed, because reportKindNamed alone also accepts Designs and Title.
    if (!kind || !isFleetReportName(kindName)) return makeError("unknown report " + kindName);

    std::vector<Group> groups;
    std::map<std::pair<int, std::string>, int> bins;
    // Every kind first reads its day-grouped spec; for MonthTotal that is the day total.
    if (auto s = readGroups(conn, *groupOf(*kind, false), plant, day, groups, bins); !s) return s.error();
    if (*kind == ReportKind::MonthTotal) {
        if (auto s = readGroups(conn, *groupOf(*kind, true), plant, day, groups, bins); !s) return s.error();
        // Each call returns rows ordered by plant, so a stable sort by plant only interleaves the
        // two lists. Each plant's D.To row stays before its M.To row.
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.plant < b.plant; });
    }

    Report report;
    report.kind = *kind;
    report.date = date;
    report.columns = {"플랜트"};
    const bool designs = *kind == ReportKind::ByDesignDay || *kind == ReportKind::ByDesignMonth;
    if (*kind == ReportKind::Batches) report.columns.insert(report.columns.end(), {"Point", "시각"});
    else if (designs) report.columns.insert(report.columns.end(), {"코드", "규  격"});
    else if (*kind == ReportKind::ByDay) report.columns.push_back("날짜");
    else report.columns.push_back("구분");
    report.columns.push_back("㎥");
    // fixed counts the columns up to and including m³. The bin columns follow in the order of
    // bins: by bin number, then by name.
    const std::size_t fixed = report.columns.size();
    for (const auto& [column, unused] : bins) report.columns.push_back(column.second);
    report.numeric.assign(report.columns.size(), true);
    // Every fixed column before m³ is made text, then the point or code column is made numeric
    // again. For Batches the columns are plant, Point, time and m³: fixed is 4, columns 0 to 2
    // become false, then column 1 becomes true.
    for (std::size_t c = 0; c + 1 < fixed; ++c) report.numeric[c] = false;
    if (*kind == ReportKind::Batches || designs) report.numeric[1] = true;  // the point, the code

    // Each bin's pattern from the values stored, as the plant's scales keep them.
    std::vector<std::string> patterns;
    for (const auto& [column, unused] : bins) {
        const std::string& name = column.second;
        std::vector<std::string> values;
        for (const Group& g : groups) {
            if (auto it = g.kg.find(name); it != g.kg.end()) values.push_back(it->second);
        }
        patterns.push_back(patternFor(values));
    }
    double m3 = 0;
    // One sum per bin column, indexed like patterns by position in bins.
    std::vector<double> sums(bins.size());
    for (const Group& g : groups) {
        ReportRow row;
        row.cells.push_back(g.plant);
        if (*kind == ReportKind::Batches) row.cells.insert(row.cells.end(), {g.key, g.label});
        else if (designs) row.cells.insert(row.cells.end(), {formatNumber(val(g.key), "0000"), trimmed(g.label)});
        else row.cells.push_back(g.key);
        row.cells.push_back(formatNumber(g.m3, "0.00"));
        std::size_t k = 0;
        for (const auto& [column, unused] : bins) {
            auto it = g.kg.find(column.second);
            const double v = it == g.kg.end() ? 0 : val(it->second);
            row.cells.push_back(formatNumber(v, patterns[k]));
            // Month-total rows are kept out of the bin sums, as they are out of the m³ sum below.
            if (g.key != "M.To") sums[k] += v;
            ++k;
        }
        // The hand-entered mark and its counts apply only to the batch list.
        row.handEntered = g.handEntered && *kind == ReportKind::Batches;
        row.total = g.key == "D.To" || g.key == "M.To";
        if (row.handEntered) ++report.handEnteredBatches, report.handEnteredM3 += g.m3;
        if (g.key != "M.To") m3 += g.m3;
        report.rows.push_back(std::move(row));
    }
    // The total kinds already carry their own total rows. Only the other kinds get a final row
    // summing every group.
    if (*kind != ReportKind::DayTotal && *kind != ReportKind::MonthTotal) {
        ReportRow total;
        total.total = true;
        // Blank cells for every fixed column before m³, with the caption in the first one, so the
        // sums line up under m³ and the bins.
        total.cells.assign(fixed - 1, "");
        total.cells[0] = "누계";
        total.cells.push_back(formatNumber(m3, "0.00"));
        for (std::size_t k = 0; k < sums.size(); ++k) total.cells.push_back(formatNumber(sums[k], patterns[k]));
        report.rows.push_back(std::move(total));
    }
    // Every kind except the two totals always has the final row. This message can therefore only
    // appear for a day or month total with no groups.
    if (report.rows.empty()) report.message = "자료가 없습니다";

    // The chart of the printed report: m³ per hour of the day, or per day of the month.
    const bool month = isMonthReport(*kind);
    // isMonthReport chooses daily production by day of month; otherwise hourly production of the
    // day is used. Both are ordered by their label.
    auto chart = conn.query(
        month ? "SELECT to_char(work_date, 'DD'), sum(m3) FROM daily_production"
                " WHERE work_date BETWEEN date_trunc('month', $2::date)::date AND $2::date"
                " AND ($1::text IS NULL OR plant = $1) GROUP BY 1 ORDER BY 1"
              : "SELECT to_char(hour, 'HH24'), sum(m3) FROM hourly_production"
                " WHERE work_date = $2::date AND ($1::text IS NULL OR plant = $1) GROUP BY 1 ORDER BY 1",
        {plant, day});
    if (!chart) return chart.error();
    for (std::size_t r = 0; r < chart->size(); ++r) report.chart.push_back(ChartBar{chart->text(r, 0), chart->number(r, 1)});
    return report;
}

}  // namespace kelmar::fleet_server
