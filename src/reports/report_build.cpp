/*
 * Builds a Report of any kind from the plant layout and an optional read-only month database.
 * buildReport reads the batches the kind needs, in the order its builder expects, and hands them
 * to that builder. It then derives the chart from the same rows. The file also holds the kind
 * table behind captions and command-line names, and the helpers every builder shares: the material
 * columns, weight texts, per-bin sums and the hourly or daily chart sums.
 */
#include "reports/report_build.h"

#include <algorithm>
#include <array>

#include "core/format.h"
#include "records/print_layout.h"
#include "reports/report_parts.h"

namespace kelmar {

namespace {

struct KindInfo {
    ReportKind kind;
    const char* caption;
    const char* name;
};

// reportCaption and reportKindName index this table by the enum's value, so the entries must stay
// in enum order, one per kind. Title's empty name keeps it off the command line.
constexpr std::array<KindInfo, kReportKindCount> kKinds{{
    {ReportKind::Title, "Title (F1)", ""},
    {ReportKind::DayTotal, "D.Total (F2)", "day-total"},
    {ReportKind::MonthTotal, "M.Total (F3)", "month-total"},
    {ReportKind::Batches, "생산DataList (F4)", "batches"},
    {ReportKind::ByDesignDay, "일 규격별 (F5)", "by-design-day"},
    {ReportKind::ByDesignMonth, "월 규격별 (F6)", "by-design-month"},
    {ReportKind::ByDay, "월 재료량 (F7)", "by-day"},
    {ReportKind::Designs, "배합List", "designs"},
}};

}  // namespace

std::string_view reportCaption(ReportKind kind) { return kKinds[static_cast<std::size_t>(kind)].caption; }
std::string_view reportKindName(ReportKind kind) { return kKinds[static_cast<std::size_t>(kind)].name; }

std::optional<ReportKind> reportKindNamed(std::string_view name) {
    for (const KindInfo& k : kKinds) {
        // The empty check stops "" from matching Title's empty name, so reportKindNamed("")
        // returns nullopt rather than Title.
        if (!name.empty() && name == k.name) return k.kind;
    }
    return std::nullopt;
}

bool isMonthReport(ReportKind kind) {
    return kind == ReportKind::MonthTotal || kind == ReportKind::ByDesignMonth || kind == ReportKind::ByDay;
}

std::string dashedDate(const std::string& date) {
    if (date.size() != 8) return date;
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

Report buildReport(const Plant& layout, ReadOnlyDatabase* db, ReportKind kind, const std::string& date) {
    using namespace report_parts;
    Report report;
    report.kind = kind;
    report.date = date;

    // Title and the design list come from the layout alone. With a null db, the vectors stay empty
    // and the builders produce an empty table with zero totals.
    const bool readsBatches = kind != ReportKind::Title && kind != ReportKind::Designs;
    std::vector<StoredBatch> day, month;
    if (readsBatches && db != nullptr) {
        const bool monthly = isMonthReport(kind);
        // The grouped reports merge only consecutive batches with equal keys, so they need rows
        // already sorted by design or by day.
        const BatchOrder order = kind == ReportKind::ByDesignDay || kind == ReportKind::ByDesignMonth ? BatchOrder::ByDesign
                                 : kind == ReportKind::ByDay                                          ? BatchOrder::ByDay
                                                                                                      : BatchOrder::ByPoint;
        // Only the batch list reprints whole rows; every other kind sums a few columns.
        const BatchFields fields = kind == ReportKind::Batches ? BatchFields::Full : BatchFields::Sums;
        // A month report reads from the first of the month up to and including the date. A day
        // report reads the date only.
        auto rows = readBatches(*db, date, monthly ? BatchSpan::MonthToDate : BatchSpan::Day, order, fields);
        if (rows) {
            (monthly ? month : day) = std::move(*rows);
        } else {
            // On a failed query the rows stay empty but the builder still runs, so the columns and
            // zero totals exist alongside the message.
            report.message = "생산 Data를 읽지 못했습니다";
        }
        if (kind == ReportKind::MonthTotal) {
            // The day's total comes out of the month's rows, in the same point order.
            for (const StoredBatch& b : month) {
                // For example, with date 20240205 only the month rows whose WkD is 20240205 go
                // into day. Their order is the month's point order.
                if (b.WkD == date) day.push_back(b);
            }
        }
    }

    switch (kind) {
        case ReportKind::Title: break;
        case ReportKind::DayTotal: buildTotals(layout, day, nullptr, report); break;
        case ReportKind::MonthTotal: buildTotals(layout, day, &month, report); break;
        case ReportKind::Batches: buildBatchList(layout, day, report); break;
        case ReportKind::ByDesignDay: buildGroups(layout, day, report); break;
        case ReportKind::ByDesignMonth:
        case ReportKind::ByDay: buildGroups(layout, month, report); break;
        case ReportKind::Designs: buildDesignList(layout, report); break;
    }
    // Day kinds get 24 hourly bars. Month kinds get 31 daily bars, which the block below trims.
    if (readsBatches) report.chart = chartOf(isMonthReport(kind) ? month : day, isMonthReport(kind));
    // For example, date 20240205 gives lastDay 5 and bars "01".."05". Days with no batches keep 0,
    // and chartOf's bars for days 6..31 are dropped.
    if (isMonthReport(kind) && date.size() == 8) {
        // Every day of the month up to the date has its bar, with or without production.
        const int lastDay = static_cast<int>(val(date.substr(6, 2)));
        std::vector<ChartBar> days;
        for (int d = 1; d <= lastDay; ++d) days.push_back(ChartBar{formatNumber(d, "00"), 0});
        for (const ChartBar& bar : report.chart) {
            const int d = static_cast<int>(val(bar.label));
            if (d >= 1 && d <= lastDay) days[static_cast<std::size_t>(d - 1)].m3 = bar.m3;
        }
        report.chart = std::move(days);
    }
    return report;
}

namespace report_parts {

std::vector<MaterialColumn> materialColumns(const Plant& layout) {
    std::vector<MaterialColumn> out;
    // The min keeps the loop inside the stored slots when MaterialCount is larger than the slots
    // actually held.
    const int slots = std::min(layout.MaterialCount, static_cast<int>(layout.materialSlots.size()));
    for (int k = 1; k <= slots; ++k) {
        const MaterialSlot& slot = layout.material(k);
        // A bin put on a scale of another material kind is counted among the materials
        // but weighed by no scale: its slot holds no bin and has no column.
        if (slot.BinNo < 1 || slot.BinNo > kBinCount) continue;
        out.push_back(MaterialColumn{slot.BinNo, slot.Name, pntOfBin(layout, slot.BinNo)});
    }
    return out;
}

std::string weightText(double value, int pnt) { return formatNumber(value, weightPattern(pnt)); }

void BinSums::add(const StoredBatch& b) {
    m3 += b.M3;
    ++batches;
    // Most bins of a batch are empty; decimalOf is not free, and 0 adds nothing.
    for (int bin = 1; bin <= kBinCount; ++bin) {
        // A bin whose stored weight is 0 is skipped.
        if (b.weighed[bin] != 0) weighed[bin] += decimalOf(b.weighed[bin]);
    }
}

void addMaterialCaptions(Report& report, const std::vector<MaterialColumn>& materials) {
    for (const MaterialColumn& m : materials) {
        report.columns.push_back(m.name);
        report.numeric.push_back(true);
    }
}

void addMaterialCells(ReportRow& row, const std::vector<MaterialColumn>& materials, const BinSums& sums) {
    for (const MaterialColumn& m : materials) row.cells.push_back(weightText(sums.weighed[m.bin], m.pnt));
}

int hourOf(const std::string& ptm) {
    // A text that does not start with two digits, or whose hour is 24 or more, gives -1 so the
    // batch adds to no bar. For example, "083015" gives 8.
    if (ptm.size() < 2 || ptm[0] < '0' || ptm[0] > '9' || ptm[1] < '0' || ptm[1] > '9') return -1;
    const int hour = (ptm[0] - '0') * 10 + (ptm[1] - '0');
    return hour < 24 ? hour : -1;
}

std::vector<ChartBar> chartOf(const std::vector<StoredBatch>& batches, bool perDay) {
    std::vector<ChartBar> bars;
    if (perDay) {
        // Filled in per day of the month by the caller, which knows the last day.
        std::array<double, 32> m3{};
        for (const StoredBatch& b : batches) {
            // A WkD that is not 8 characters gives day 0 and is skipped. The array has 32 entries
            // so days 1..31 index it directly.
            const int d = b.WkD.size() == 8 ? static_cast<int>(val(b.WkD.substr(6, 2))) : 0;
            if (d >= 1 && d <= 31) m3[static_cast<std::size_t>(d)] += b.M3;
        }
        for (int d = 1; d <= 31; ++d) bars.push_back(ChartBar{formatNumber(d, "00"), m3[static_cast<std::size_t>(d)]});
        return bars;
    }
    std::array<double, 24> m3{};
    for (const StoredBatch& b : batches) {
        if (const int h = hourOf(b.PTm); h >= 0) m3[static_cast<std::size_t>(h)] += b.M3;
    }
    for (int h = 0; h < 24; ++h) bars.push_back(ChartBar{formatNumber(h, "00"), m3[static_cast<std::size_t>(h)]});
    return bars;
}

}  // namespace report_parts

}  // namespace kelmar
