// The report screen in the running program: opened by the main window's reports
// button, drawn from the published views, its clicks and keys posted to the plant
// thread, the report built on the worker and printed one line per print interval.
#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>

#include "app_rig.h"
#include "core/format.h"
#include "mimic_rig.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "screens/report_screen_model.h"
#include "ui_tests.h"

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

// The worker builds on its own thread: run the plant (in real time for the worker)
// until the report of `kind` is published.
bool reportArrives(AppRig& r, ReportKind kind) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        r.run(0.2);
        const ReportScreenView& v = r.windows->shown().reports;
        if (v.report && v.report->kind == kind && !v.building) return true;
        QTest::qWait(5);
    }
    return false;
}

// Every label the chart's hour or day axis shows fits in the categories up to the next
// label (the axis would draw it as "…" otherwise), and at least every `sparsest` one is shown.
void expectAxisLabelsFit(QChartView* view, const QString& where, int sparsest) {
    QApplication::processEvents();
    const auto axes = view->chart()->axes(Qt::Horizontal);
    QVERIFY2(!axes.isEmpty(), qPrintable(where));
    auto* axis = qobject_cast<QBarCategoryAxis*>(axes.first());
    QVERIFY2(axis, qPrintable(where));
    const QStringList labels = axis->categories();
    const double perCategory = view->chart()->plotArea().width() / labels.size();
    const QFontMetricsF metrics(axis->labelsFont());
    std::vector<int> shown;
    for (int i = 0; i < labels.size(); ++i) {
        if (!labels[i].startsWith(QChar(0x200B))) shown.push_back(i);
    }
    QVERIFY2(shown.size() * static_cast<std::size_t>(sparsest) >= static_cast<std::size_t>(labels.size()), qPrintable(where));
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const int room = (k + 1 < shown.size() ? shown[k + 1] : static_cast<int>(labels.size())) - shown[k];
        const double width = metrics.horizontalAdvance(labels[shown[k]]);
        QVERIFY2(width <= perCategory * room, qPrintable(where + QStringLiteral(": ") + labels[shown[k]]));
    }
}

}  // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void batchListWithItsChartIsDrawnPrintedAndClosed() {
        AppRig r;
        storeMorning(r.plant());
        QTest::mouseClick(r.windows->mainWindow().control("cmdPrn"), Qt::LeftButton);
        r.settle();
        ui::ReportWindow* window = r.windows->reports();
        QVERIFY(window && window->isVisible());
        QCOMPARE(r.plant().ScreenNo, kReportsScreen);

        // F4 on the window selects the batch list.
        QTest::keyClick(window, Qt::Key_F4);
        QVERIFY(reportArrives(r, ReportKind::Batches));
        auto* table = window->findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 10);  // nine batches and the bottom line
        QCOMPARE(table->item(9, 6)->text(), QStringLiteral("23.50"));
        auto* chart = window->findChild<QChartView*>();
        QVERIFY(chart != nullptr && chart->isVisible());
        expectAxisLabelsFit(chart, QStringLiteral("scale 1"), 2);
        // On a 1920 × 1080 desktop the windows are drawn at 0.75, on 1280 × 1024 at half size:
        // fewer labels, every one whole.
        r.windows->mainWindow().setScale(0.75);
        expectAxisLabelsFit(chart, QStringLiteral("scale 0.75"), 3);
        r.windows->mainWindow().setScale(0.5);
        expectAxisLabelsFit(chart, QStringLiteral("scale 0.5"), 6);
        r.windows->mainWindow().setScale(1.0);
        QVERIFY(window->grab().scaled(960, 768, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .save(snapshotPath(QStringLiteral("reports-batches.png"))));

        // Printing on the plant thread: the heading and the first line at once, then one
        // line per print interval (limit 15, in seconds).
        r.plant().settings.Limits[15] = 1;
        r.plant().PrintLineCount = 0;
        r.runner->post([](Application& app) { (void)app.reportScreen().print(); });
        r.settle();
        QVERIFY(r.windows->shown().reports.printing);
        const int atStart = r.plant().PrintLineCount;
        r.run(3.1);
        const int after = r.plant().PrintLineCount - atStart;
        QVERIFY2(after >= 2 && after <= 4, qPrintable(QString::number(after)));
        r.runner->post([](Application& app) { app.reportScreen().cancelPrint(); });
        r.settle();
        QVERIFY(!r.windows->shown().reports.printing);

        // Esc closes the screen.
        QTest::keyClick(window, Qt::Key_Escape);
        r.run(0.1);  // a key reaches the screen with the next scan
        QCOMPARE(r.plant().ScreenNo, 1);
        QVERIFY(!window->isVisible());
    }
};

static Register<ReportWindowTest> registerReportWindowTest;

}  // namespace kelmar::uitest

#include "report_window_test.moc"
