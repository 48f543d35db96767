/*
 * Builds each report kind from the ReportMonth fixture and checks its rows, totals, charts, golden
 * printouts and partial or paged printing. `reportOf` opens a report and expects its month file to
 * be read; `cell` finds a figure by the row's first cell and the column's heading, so most checks
 * are one text comparison. Each test builds its own ReportMonth, so a test that writes rows,
 * damages the month file or holds a writer open changes only its own folder. The expected figures
 * come from the fixture's orders and deliveries, traced where they are checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/format.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "reports/report_build.h"
#include "reports/report_csv.h"
#include "reports/report_open.h"
#include "reports/report_printout.h"
#include "reports/report_fixture.h"
#include "support/golden.h"

namespace kelmar {
namespace {

using test::kReportDate;
using test::ReportMonth;

// EXPECT rather than ASSERT: a month that is not read still returns whatever report was built, and
// its message is shown with the failure.
Report reportOf(const Plant& plant, ReportKind kind, const std::string& date = kReportDate) {
    OpenedReport opened = openReport(plant, kind, date);
    EXPECT_EQ(opened.state, MonthFileState::Read) << opened.report.message;
    return opened.report;
}

// The cell of the first row whose first cell is `caption`, in the column captioned `column`.
std::string cell(const Report& r, const std::string& caption, const std::string& column) {
    std::size_t c = 0;
    while (c < r.columns.size() && r.columns[c] != column) ++c;
    for (const ReportRow& row : r.rows) {
        if (!row.cells.empty() && row.cells[0] == caption && c < row.cells.size()) return row.cells[c];
    }
    // Returned when no row has the caption or its row is too short, so a missing row shows up in
    // the failure message.
    return "<none>";
}

// The golden file is named by the kind's index, so renumbering ReportKind pairs each kind with
// another kind's golden file.
TEST(ReportModel, PrintedLinesOfEveryKindMatchTheirGoldenFiles) {
    ReportMonth month;
    for (int k = 0; k < kReportKindCount; ++k) {
        const auto kind = static_cast<ReportKind>(k);
        const Report report = reportOf(month.plant, kind);
        test::expectGolden("report_" + std::to_string(k) + ".txt", printedText(month.plant, report));
    }
}

// The day's D.To must equal the per-design day's 누계, the month report's D.To row must repeat the
// report date's day total, and its M.To must equal the per-design month's 누계.
TEST(ReportModel, TotalsCountEveryBinInUseAndAgreeWithTheDesignReports) {
    ReportMonth month;
    const Report day = reportOf(month.plant, ReportKind::DayTotal);
    const Report perDesign = reportOf(month.plant, ReportKind::ByDesignDay);
    const Report monthTotal = reportOf(month.plant, ReportKind::MonthTotal);
    const Report perDesignMonth = reportOf(month.plant, ReportKind::ByDesignMonth);
    // S4 (bin 9) and AD10 (bin 30) lie outside the blocks the old totals summed.
    for (const std::string material : {"S4", "AD10", "G1", "C2", "AD1"}) {
        SCOPED_TRACE(material);
        EXPECT_GT(val(cell(day, "D.To", material)), 0);
        EXPECT_EQ(cell(day, "D.To", material), cell(perDesign, "누계", material));
        EXPECT_EQ(cell(monthTotal, "D.To", material), cell(day, "D.To", material));
        EXPECT_EQ(cell(monthTotal, "M.To", material), cell(perDesignMonth, "누계", material));
    }
    // On the 12th: design 31 gives 2 × 3.0 = 6.0, design 25 gives 3 × 2.5 = 7.5, and the delivery
    // gives 1 × 1.0 = 1.0, for 14.50.
    EXPECT_EQ(cell(day, "D.To", "㎥"), "14.50");
    // The 5th gives 3 × 2.0 + 2 × 1.5 = 9.0, and 9.0 + 14.5 = 23.50; the 13th's 3.0 is left out.
    EXPECT_EQ(cell(monthTotal, "M.To", "㎥"), "23.50") << "the 13th is after the report date";
}

TEST(ReportModel, HandEnteredBatchesAreMarkedAndCountedApart) {
    ReportMonth month;
    const Report day = reportOf(month.plant, ReportKind::DayTotal);
    // The only hand-entered batch on the 12th is the single 1.0 m³ delivery.
    EXPECT_EQ(cell(day, "D.To 수기", "㎥"), "1.00");
    EXPECT_EQ(cell(day, "D.To 수기", "Batch"), "1");
    // 6 = 2 + 3 ordered batches plus the delivery: the hand-entered batch is also counted in the
    // day's total.
    EXPECT_EQ(cell(day, "D.To", "Batch"), "6");
    const Report monthTotal = reportOf(month.plant, ReportKind::MonthTotal);
    // Two deliveries on the 5th and one on the 12th.
    EXPECT_EQ(cell(monthTotal, "M.To 수기", "Batch"), "3");
    EXPECT_EQ(monthTotal.handEnteredBatches, 3);

    const Report list = reportOf(month.plant, ReportKind::Batches);
    int marked = 0;
    for (const ReportRow& row : list.rows) {
        // Total rows carry no batch of their own, so only batch rows must show the mark exactly
        // when they are flagged.
        if (row.total) continue;
        EXPECT_EQ(row.handEntered, row.cells.back() == "수기");
        marked += row.handEntered ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    // On paper the batch printout's own mark stands in the unit column of the hand-entered
    // batch's line and of its truck total, and nowhere else.
    std::vector<int> markedPoints;
    for (const ReportLine& l : list.print.body) {
        // `rfind` at position 0 tests whether the line starts with a blank followed by the mark.
        if (l.text.rfind(std::string(" ") + kHandEnteredMark, 0) == 0) markedPoints.push_back(l.point);
    }
    // Point 6 is the delivery's day serial: the day starts at 0, then design 31 takes serials 1
    // and 2, design 25 takes 3 to 5, and the delivery takes 6.
    EXPECT_EQ(markedPoints, (std::vector<int>{6, 6}));
}

TEST(ReportModel, MonthReportsRunFromTheFirstToTheReportDate) {
    ReportMonth month;
    const Report byDay = reportOf(month.plant, ReportKind::ByDay);
    std::vector<std::string> days;
    for (const ReportRow& row : byDay.rows) days.push_back(row.cells[0]);
    // Only days that have batches get a row; the 13th falls after the report date.
    EXPECT_EQ(days, (std::vector<std::string>{"05", "12", "누계"}));
    // The day index is the day minus one, so 12 entries run from the 1st to the report date.
    ASSERT_EQ(byDay.chart.size(), 12u);
    EXPECT_DOUBLE_EQ(byDay.chart[4].m3, 9.0);
    EXPECT_DOUBLE_EQ(byDay.chart[11].m3, 14.5);

    const Report day = reportOf(month.plant, ReportKind::Batches);
    // There is one entry per hour: design 31 at hour 7 gives 2 × 3.0, design 25 at hour 9 gives 3
    // × 2.5, and the delivery at hour 15 gives 1.0.
    ASSERT_EQ(day.chart.size(), 24u);
    EXPECT_DOUBLE_EQ(day.chart[7].m3, 6.0);
    EXPECT_DOUBLE_EQ(day.chart[9].m3, 7.5);
    EXPECT_DOUBLE_EQ(day.chart[15].m3, 1.0);
}

TEST(ReportModel, GarbageInPackedFieldsReadsAsZeroAndKeepsTheRow) {
    ReportMonth month;
    {
        // The handle goes out of scope at the block's end, before the reports open the file.
        auto db = Database::open(*monthDatabasePath(month.plant, kReportDate), productionSchema());
        ASSERT_TRUE(db.ok());
        // 35 five-digit fields, 175 characters, as the fixture packs them; the first field is G1.
        const std::string good = std::string("01000") + std::string(170, '0');
        const struct {
            double tn;
            DbValue aval;
        } rows[] = {{50, std::string("abcde") + good.substr(5)},  // letters in G1
                    {51, std::string("0100")},                    // a short text: G1 only, cut short
                    {52, DbValue{}}};                             // NULL
        // Each row has 1.0 m³ and design number 99, so it shows up as its own design group.
        for (const auto& r : rows) {
            ASSERT_TRUE(db->add("S", DbRow{{"WkD", kReportDate}, {"TN", r.tn}, {"M3", 1.0}, {"SN", 99.0}, {"AVal", r.aval},
                                           {"SVal", DbValue{}}, {"PTm", "235900"}, {"CCt", "11"}})
                            .ok());
        }
    }
    const Report day = reportOf(month.plant, ReportKind::DayTotal);
    // 6 fixture batches plus the 3 added rows, and 14.5 + 3 × 1.0 = 17.50 m³: no row is dropped
    // for its packed text.
    EXPECT_EQ(cell(day, "D.To", "Batch"), "9");
    EXPECT_EQ(cell(day, "D.To", "㎥"), "17.50");
    const Report perDesign = reportOf(month.plant, ReportKind::ByDesignDay);
    // The 100 comes only from the short text; the letters and the NULL add nothing.
    EXPECT_EQ(cell(perDesign, "0099", "G1"), "100") << "letters and NULL read as 0, the short text as far as it goes";
    const Report list = reportOf(month.plant, ReportKind::Batches);
    EXPECT_EQ(list.rows.size(), 10u);
}

// No batches are stored for the 1st.
TEST(ReportModel, ADateWithoutBatchesGivesEmptyListsAndZeroTotals) {
    ReportMonth month;
    const Report day = reportOf(month.plant, ReportKind::DayTotal, "20261201");
    // Each column keeps its own decimals at zero: two for m³ and AD1, none for C2, one for W1.
    EXPECT_EQ(cell(day, "D.To", "㎥"), "0.00");
    EXPECT_EQ(cell(day, "D.To", "C2"), "0");
    EXPECT_EQ(cell(day, "D.To", "W1"), "0.0");
    EXPECT_EQ(cell(day, "D.To", "AD1"), "0.00");
    const Report list = reportOf(month.plant, ReportKind::Batches, "20261201");
    EXPECT_EQ(list.rows.size(), 1u) << "only the bottom line";
    EXPECT_TRUE(list.print.body.empty());
    EXPECT_EQ(printedText(month.plant, list), "");
    const Report groups = reportOf(month.plant, ReportKind::ByDesignDay, "20261201");
    EXPECT_EQ(groups.rows.size(), 1u);
    // The CSV begins with the UTF-8 byte order mark even when the list is empty.
    EXPECT_EQ(reportCsv(list).substr(0, 3), "\xEF\xBB\xBF");
}

TEST(ReportModel, AMissingOrDamagedMonthGivesAnEmptyReportThatSaysSo) {
    ReportMonth month;
    // November has no month file in the fixture.
    const OpenedReport missing = openReport(month.plant, ReportKind::DayTotal, "20261112");
    EXPECT_EQ(missing.state, MonthFileState::Missing);
    EXPECT_FALSE(missing.report.message.empty());
    // This is where November's file would be.
    EXPECT_FALSE(std::filesystem::exists(month.folder / "Year2026/MzSvD11.Mdb")) << "a reader creates nothing";

    const auto path = *monthDatabasePath(month.plant, kReportDate);
    const std::string garbage(4096, 'x');
    // The report month's own file is replaced with bytes that are not a database.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << garbage;
    const OpenedReport damaged = openReport(month.plant, ReportKind::DayTotal, kReportDate);
    EXPECT_EQ(damaged.state, MonthFileState::Damaged);
    // A damaged month still yields a report, with zero totals.
    EXPECT_EQ(cell(damaged.report, "D.To", "㎥"), "0.00");
    EXPECT_NE(damaged.report.message.find("손상"), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    // Opening the damaged file must leave its bytes unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "the damaged file is kept as it was";
}

// The names in the month's folder, side files of SQLite's log among them.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    // Only the folder's top level is listed, which is where the month file and its side files lie.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ReportModel, AReaderSeesCommittedRowsInTheWritersLogAndCreatesNoSideFile) {
    ReportMonth month;
    const auto path = *monthDatabasePath(month.plant, kReportDate);
    const std::set<std::string> closed = namesIn(path.parent_path());
    // The fixture's writers left no log beside the month file.
    ASSERT_EQ(closed.count("MzSvD12.Mdb-wal"), 0u) << "the writers closed the month";
    // No writer: the file alone is read, and no log or index appears beside it.
    EXPECT_EQ(cell(reportOf(month.plant, ReportKind::DayTotal), "D.To", "㎥"), "14.50");
    // Reading alone must add no file beside the month file.
    EXPECT_EQ(namesIn(path.parent_path()), closed);

    // A writer holds the month open, as the batch writer does, with a commit that is only
    // in its log so far.
    auto writer = openMonthDatabase(month.folder.path(), kReportDate);
    ASSERT_TRUE(writer) << writer.error().message;
    // With automatic checkpoints off, SQLite keeps the coming commit in the -wal file rather than
    // copying it into the main file.
    ASSERT_TRUE(writer->query("PRAGMA wal_autocheckpoint=0"));
    // Adds 10 m³ to the report date's lowest-numbered batch row.
    ASSERT_TRUE(writer->execute("UPDATE S SET M3 = M3 + 10 WHERE WkD = ? AND TN = (SELECT min(TN) FROM S WHERE WkD = ?)",
                                {DbValue{std::string(kReportDate)}, DbValue{std::string(kReportDate)}}));
    const std::set<std::string> open = namesIn(path.parent_path());
    ASSERT_EQ(open.count("MzSvD12.Mdb-wal"), 1u);
    // 14.50 + 10 = 24.50 can only come from the commit in the log.
    EXPECT_EQ(cell(reportOf(month.plant, ReportKind::DayTotal), "D.To", "㎥"), "24.50") << "read through the log";
    // The reader adds nothing to the files the writer already made.
    EXPECT_EQ(namesIn(path.parent_path()), open);
}

// An answer is two five-digit fields, first then last; a start after the end, a zero at either
// end, blanks or an empty answer give no range.
TEST(ReportModel, PartialPrintTakesTheRangeOrNothing) {
    const struct {
        const char* answer;
        int first, last;  // 0, 0: nothing printed
    } cases[] = {{"0000200003", 2, 3}, {"0000300003", 3, 3}, {"0000300002", 0, 0},
                 {"0000000003", 0, 0}, {"0000200000", 0, 0}, {"          ", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto range = pointRangeOf(c.answer);
        EXPECT_EQ(range.has_value(), c.first > 0);
        if (range) {
            EXPECT_EQ(std::make_pair(range->first, range->last), std::make_pair(c.first, c.last));
        }
    }

    ReportMonth month;
    const Report list = reportOf(month.plant, ReportKind::Batches);
    // A copy of the plant, so the printout's queue and line count do not touch the fixture.
    Plant plant = month.plant;
    plant.OutQueue.clear();
    plant.PrintLineCount = 0;
    ReportPrintout printout(list, PointRange{2, 3});
    int ticks = 0;
    while (printout.tick(plant)) ++ticks;
    EXPECT_EQ(ticks, 7) << "set, weighed and tolerance lines of points 2 and 3, and the truck total that point 2 ends";
    std::string text;
    for (const OutItem& item : plant.OutQueue) text += item.text;
    EXPECT_EQ(text.find(plant.TitleLine), 0u) << "the heading first";
    EXPECT_EQ(text.find(plant.ZeroLine), std::string::npos) << "no zero line on a partial print";
}

// With the count at 56, one printed line reaches 57, and the next tick feeds a page before
// anything else.
TEST(ReportModel, TheBatchListFeedsAPageOnceItPassesLine57) {
    ReportMonth month;
    const Report list = reportOf(month.plant, ReportKind::Batches);
    Plant plant = month.plant;
    plant.OutQueue.clear();
    plant.PrintLineCount = 56;
    ReportPrintout printout(list);
    ASSERT_TRUE(printout.tick(plant));
    EXPECT_EQ(plant.PrintLineCount, 57);
    ASSERT_TRUE(printout.tick(plant));
    EXPECT_EQ(plant.PrintLineCount, 0);
    // The page feed is queued as eight line feeds.
    EXPECT_EQ(plant.OutQueue.back().text, std::string(8, '\n'));
    ASSERT_TRUE(printout.tick(plant));
    EXPECT_EQ(plant.PrintLineCount, 3) << "the heading and its empty line, then the line";
    EXPECT_EQ(printout.printed(), 3);
    // `total` counts the whole printed body, not only the lines printed so far.
    EXPECT_EQ(printout.total(), static_cast<int>(list.print.body.size()));
}

}  // namespace
}  // namespace kelmar

namespace kelmar {
namespace {

TEST(ReportModel, ABinOnAScaleOfAnotherKindHasNoColumnAndEveryKindStillBuilds) {
    // The set-up utility lets a sand bin (S4, bin 9) feed the cement scale: the bin is
    // counted among the materials but no scale weighs it, so its slot holds no bin.
    ReportMonth month;
    // Bin 9, S4, is moved to scale 5.
    month.plant.bins[9].BnSc = 5;
    composePlant(month.plant);
    // The material count still includes S4, but its last slot has no bin.
    ASSERT_EQ(month.plant.material(month.plant.MaterialCount).BinNo, 0) << "the slot the fault lives in";
    for (int k = 0; k < kReportKindCount; ++k) {
        const auto kind = static_cast<ReportKind>(k);
        SCOPED_TRACE(std::string(reportCaption(kind)));
        Report report;
        ASSERT_NO_THROW(report = reportOf(month.plant, kind));
        ASSERT_NO_THROW((void)printedText(month.plant, report));
        // No report may show a column for a material that no scale weighs.
        for (const std::string& column : report.columns) EXPECT_NE(column, "S4");
        if (kind == ReportKind::DayTotal) EXPECT_GT(val(cell(report, "D.To", "C2")), 0) << "the other bins keep theirs";
    }
}

}  // namespace
}  // namespace kelmar
