/*
 * Tests the report screen model, which has a ReportWorker build the report for the selected kind
 * and date on its own thread, collects the result on poll, and queues the printout into the
 * plant's OutQueue one line at a time. The ReportMonth fixture supplies the plant and its month
 * data, and the screen also gets a RangeDialog for partial prints and a lambda telling whether the
 * print port is closed. The press helper builds keypad input and arrived polls until a report
 * appears. The tests cover selecting by keys, changing the date, whole and partial printing, and
 * recovery from a damaged month database.
 */
#include "screens/report_screen_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "records/print_line.h"
#include "reports/report_fixture.h"

namespace kelmar {
namespace {

using test::kReportDate;
using test::ReportMonth;

class ReportScreen : public ::testing::Test {
protected:
    // Setting limit 15 to 2 gives a print interval of 2000 ms, as the first test checks.
    ReportScreen() { month.plant.settings.Limits[15] = 2; }

    // The worker builds on its own thread; the screen collects the report when it polls.
    bool arrived() {
        // The loop polls up to 1000 times, 5 ms apart, so it waits about five seconds before it
        // reports failure.
        for (int i = 0; i < 1000; ++i) {
            model.poll();
            if (model.view().report) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    PanelBits press(PanelKey key, bool shift = false) {
        // The result is a value-initialised panel with only the pressed key's bit set, plus the
        // shift bit when shift is asked for.
        PanelBits panel{};
        panel.Key[key.row][key.bit] = 1;
        if (shift) panel.Key[keys::kShift.row][keys::kShift.bit] = 1;
        return panel;
    }

    std::string queued() {
        std::string text;
        // The text of every queued item is joined, so a test can search the whole printout as one
        // string.
        for (const OutItem& item : month.plant.OutQueue) text += item.text;
        return text;
    }

    ReportMonth month;
    ReportWorker worker;
    RangeDialog range{month.plant};
    bool portClosed = false;
    // The lambda reads portClosed at each call, so a test can flip the closed lamp between
    // keypresses.
    ReportScreenModel model{month.plant, worker, range, [this] { return portClosed; }};
};

TEST_F(ReportScreen, OpensOnTheWorkingDateAndTheKeysSelectPrintAndClose) {
    model.open();
    EXPECT_EQ(month.plant.ScreenNo, 8);
    EXPECT_EQ(model.view().dateText, "2026-12-12");
    EXPECT_EQ(model.printIntervalMs(), 2000);
    ASSERT_TRUE(arrived());
    EXPECT_EQ(model.view().report->kind, ReportKind::Title);

    // F1..F7 select the option captioned with the key.
    const struct {
        int key;
        ReportKind kind;
    } cases[] = {{2, ReportKind::DayTotal}, {4, ReportKind::Batches}, {7, ReportKind::ByDay}, {1, ReportKind::Title}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(model.handleKeypad(press(keys::function(c.key))));
        ASSERT_TRUE(arrived());
        EXPECT_EQ(model.view().report->kind, c.kind);
        // The partial print option is shown only for the Batches kind.
        EXPECT_EQ(model.view().partialShown, c.kind == ReportKind::Batches);
    }

    // Shift with digit 0 prints; the print port's closed lamp refuses it.
    model.select(static_cast<int>(ReportKind::DayTotal));
    ASSERT_TRUE(arrived());
    portClosed = true;
    // PanelKey{2, 4} is the keypad's digit 0, as in numericKey. With the closed lamp on, the
    // keypress is refused and nothing is queued.
    EXPECT_FALSE(model.handleKeypad(press(PanelKey{2, 4}, true)));
    EXPECT_TRUE(month.plant.OutQueue.empty());
    portClosed = false;
    month.plant.PrintLineCount = 0;
    EXPECT_TRUE(model.handleKeypad(press(PanelKey{2, 4}, true)));
    EXPECT_NE(queued().find("D.TOTAL"), std::string::npos);
    EXPECT_EQ(month.plant.PrintLineCount, 0) << "the totals fill their page";

    // F8 leaves the report screen for screen 1.
    EXPECT_TRUE(model.handleKeypad(press(keys::function(8))));
    EXPECT_EQ(month.plant.ScreenNo, 1);
}

TEST_F(ReportScreen, ANewDateFromTheDialogRebuildsTheReport) {
    model.open();
    model.select(static_cast<int>(ReportKind::DayTotal));
    model.openDateDialog();
    ASSERT_TRUE(model.dateDialog().isOpen());
    EXPECT_EQ(model.dateDialog().view().caption, " 출력작업일자변경");
    // Only the day changes: the dialog shows the dashed form, the report carries the compact form,
    // and the plant's WorkDate is not touched.
    model.dateDialog().setDay(5);
    model.dateDialog().confirm();
    EXPECT_EQ(model.view().dateText, "2026-12-05");
    ASSERT_TRUE(arrived());
    EXPECT_EQ(model.view().report->date, "20261205");
    EXPECT_EQ(model.view().report->rows.front().cells[1], "9.00");
    EXPECT_EQ(month.plant.WorkDate, kReportDate) << "the working date stays";
}

TEST_F(ReportScreen, PartialPrintTakesTheRangeFromTheDialog) {
    model.open();
    model.select(static_cast<int>(ReportKind::Batches));
    ASSERT_TRUE(arrived());
    // The whole list: one printout at a time, one line per print interval (limit 15 is 2 s
    // here) on the plant thread's ticks, its progress counted in lines.
    month.plant.PrintLineCount = 0;
    ASSERT_TRUE(model.print());
    // While one printout runs, both a second print and a partial print are refused.
    EXPECT_FALSE(model.print());
    EXPECT_FALSE(model.partialPrint());
    const std::string lines = std::to_string(model.view().report->print.body.size());
    EXPECT_EQ(model.view().progress, "1/" + lines);
    for (double s : {100.0, 101.9}) model.tick(s);
    EXPECT_EQ(model.view().progress, "1/" + lines);
    model.tick(102.0);
    EXPECT_EQ(model.view().progress, "2/" + lines);
    model.cancelPrint();
    EXPECT_FALSE(model.view().printing);
    month.plant.OutQueue.clear();

    month.plant.PrintLineCount = 0;
    ASSERT_TRUE(model.partialPrint());
    EXPECT_EQ(month.plant.ScreenNo, kRangeDialogScreen);
    // This gives the range 4 to 5. Enter moves the dialog from the first box to the second, and ok
    // hands the answer to the screen and returns it to screen 8.
    for (int d : {4}) range.typeDigit(d);
    range.enterKey();
    for (int d : {5}) range.typeDigit(d);
    range.ok();
    EXPECT_EQ(month.plant.ScreenNo, 8);
    ASSERT_TRUE(model.view().printing);
    while (model.view().printing) model.printTick();
    const std::string text = queued();
    EXPECT_EQ(text.find(month.plant.TitleLine), 0u);
    EXPECT_NE(text.find("Car'T"), std::string::npos) << "point 5 ends its truck";
    EXPECT_EQ(text.find(std::string("\n ") + kHandEnteredMark), std::string::npos)
        << "point 6, the hand entry, is outside the range";

    // A reversed range prints nothing.
    month.plant.OutQueue.clear();
    // With the range 5 to 4, ok starts no print and queues nothing.
    ASSERT_TRUE(model.partialPrint());
    range.typeDigit(5);
    range.enterKey();
    range.typeDigit(4);
    range.ok();
    EXPECT_FALSE(model.view().printing);
    EXPECT_TRUE(month.plant.OutQueue.empty());
}

TEST_F(ReportScreen, ADamagedMonthIsSaidAndRepairedWithTheDamagedCopyKept) {
    // The month database for kReportDate is overwritten with 4096 'x' bytes before the screen
    // opens it.
    const auto path = *monthDatabasePath(month.plant, kReportDate);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    model.open();
    model.select(static_cast<int>(ReportKind::DayTotal));
    ASSERT_TRUE(arrived());
    // The message reports the damage, and the repaired month holds no batches, so the first cell
    // reads "0.00".
    EXPECT_NE(model.view().message.find("손상"), std::string::npos);
    EXPECT_EQ(model.view().report->rows.front().cells[1], "0.00");
    int copies = 0;
    // Exactly one file whose name contains ".damaged-" must exist, and it must hold the
    // overwritten bytes unchanged.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            ++copies;
            std::ifstream in(entry.path(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'x'));
        }
    }
    EXPECT_EQ(copies, 1);
}

}  // namespace
}  // namespace kelmar
