// The report screen's window on its model: the report built on the worker and drawn
// with its chart, printed on the print timer, closed with F8.
#include <QChartView>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>

#include "core/format.h"
#include "records/production_store.h"
#include <QTemporaryDir>

#include "core/composition.h"
#include "records/print_line.h"
#include "sim/sim_config.h"
#include "ui/mimic_rig.h"
#include "ui/report_window.h"
#include "ui/ui_tests.h"

namespace kelmar::uitest {

namespace {

// A morning's batches of the working date, stored by the end of batch's own writer.
void storeMorning(Plant& plant) {
    const int hours[] = {7, 7, 8, 8, 8, 9, 10, 10, 11};
    for (int i = 0; i < 9; ++i) {
        plant.DaySerial += 1;
        plant.BatchNo = static_cast<int>(plant.DaySerial);
        BatchRecord& r = plant.finished[1];
        r = BatchRecord{};
        r.PrD = plant.WorkDate.substr(4, 2) + "-" + plant.WorkDate.substr(6, 2);
        r.PTm = formatNumber(hours[i], "00") + formatNumber(5 * i, "00") + "00";
        r.CCt = i % 3 == 2 ? "33" : "13";
        r.SN = 10 + i % 3;
        r.Na = "25-21-150";
        r.M3 = 2.5f + 0.25f * static_cast<float>(i % 2);
        r.CN = 1201;
        for (int k = 1; k <= plant.MaterialCount; ++k) {
            const int bin = plant.material(k).BinNo;
            r.SetKg[bin] = 100.0f * static_cast<float>(k);
            r.ActKg[bin] = r.SetKg[bin] + static_cast<float>(i % 3);
        }
        QVERIFY(saveBatchRecord(plant).ok());
    }
}

// The worker builds on its own thread: wait (in real time) for the report to arrive.
bool reportArrives(ReportScreenModel& model, ui::ReportWindow& window) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        window.refresh();
        if (model.view().report) return true;
        QTest::qWait(10);
    }
    return false;
}

}  // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void batchListWithItsChartIsDrawnPrintedAndClosed() {
        QTemporaryDir dir;
        Plant plant;
        configureTypicalPlant(plant);
        plant.DataPath = dir.path().toStdString();
        plant.WorkDate = "20261212";
        plant.ScreenNo = 1;
        titleSet(plant);
        storeMorning(plant);
        ReportWorker worker;
        RangeDialog range(plant);
        ReportScreenModel model(plant, worker, range, [] { return false; });
        ui::ReportWindow window(model, kDefaultPlantName, (dir.path() + QStringLiteral("/Report")).toStdString());
        window.resize(1280, 1024);
        model.open();
        window.refresh();
        QCOMPARE(plant.ScreenNo, 8);
        QVERIFY(window.isVisible());

        model.select(static_cast<int>(ReportKind::Batches));
        QVERIFY(reportArrives(model, window));
        window.refresh();
        auto* table = window.findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 10);  // nine batches and the bottom line
        QCOMPARE(table->item(9, 6)->text(), QStringLiteral("23.50"));
        auto* chart = window.findChild<QChartView*>();
        QVERIFY(chart != nullptr && chart->isVisible());
        QVERIFY(window.grab().save(snapshotPath(QStringLiteral("reports-batches.png"))));

        // Printing: the heading and the first line at once, then one line per tick.
        plant.PrintLineCount = 0;
        QVERIFY(model.print());
        QVERIFY(model.view().printing);
        // The heading with its empty line, the zero line on a full list's first page when
        // option 99 asks for it, then the first line.
        const int head = plant.option(99) == 1 ? 4 : 2;
        QCOMPARE(plant.PrintLineCount, head + 1);
        QVERIFY(!model.print());  // one printout at a time
        model.printTick();
        QCOMPARE(plant.PrintLineCount, head + 2);
        QCOMPARE(model.view().progress, std::string("2/") + std::to_string(model.view().report->print.body.size()));
        model.cancelPrint();
        QVERIFY(!model.view().printing);

        // F8 closes the screen.
        QTest::keyClick(&window, Qt::Key_F8);
        window.refresh();
        QCOMPARE(plant.ScreenNo, 1);
        QVERIFY(!window.isVisible());
    }
};

static Register<ReportWindowTest> registerReportWindowTest;

}  // namespace kelmar::uitest

#include "report_window_test.moc"
