// Keys and captions of the panel in the running program: Alt+1 / Alt+2 on the
// confirmation dialog, F11 and the tooltip of the I/O monitor, the report screen's
// own range and date captions, the status caption cleared as the report screen
// closes, and the mix design screen's question in the shared yes/no dialog.
#include <QTest>

#include "app_rig.h"
#include "core/format.h"
#include "screens/design_editor_model.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/yes_no_dialog.h"
#include "screens/io_monitor_model.h"
#include "screens/report_screen_model.h"
#include "ui/dialogs/small_dialog_widgets.h"
#include "ui/dialogs/work_date_dialog_widget.h"
#include "ui/report_window.h"
#include "ui_tests.h"

namespace kelmar::uitest {

class PanelKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Alt+1 is OK and Alt+2 Cancel, beside F1 and F2, whether the keyboard presses the
    // on-screen keypad's keys or goes to the screens directly; a digit typed just
    // before Alt+1 is in the box when it is taken.
    void altOneAndAltTwoAnswerTheConfirmationDialog() {
        for (const bool keypad : {true, false}) {
            AppRig r(keypad);
            QWidget* window = &r.windows->mainWindow();
            QTest::keyClick(window, Qt::Key_F2);
            QTest::keyClick(window, Qt::Key_5);
            QTest::keyClick(window, Qt::Key_5);
            QTest::keyClick(window, Qt::Key_1, Qt::AltModifier);
            r.run(0.6);
            QCOMPARE(r.plant().ScreenNo, 1);
            QCOMPARE(r.plant().settings.Limits[8], 55.0F);

            QTest::keyClick(window, Qt::Key_F2);
            QTest::keyClick(window, Qt::Key_7);
            r.run(0.3);
            QCOMPARE(r.plant().ScreenNo, kConfirmDialogScreen);
            QTest::keyClick(window, Qt::Key_2, Qt::AltModifier);
            r.run(0.3);
            QCOMPARE(r.plant().ScreenNo, 1);
            QCOMPARE(r.plant().settings.Limits[8], 55.0F);  // cancelled
        }
    }

    void f11OpensAndClosesTheIoMonitorWhoseLabelSaysSo() {
        for (const bool keypad : {true, false}) {
            AppRig r(keypad);
            ui::MainWindow& main = r.windows->mainWindow();
            QVERIFY(main.control("lblOld")->toolTip().contains(QStringLiteral("F11")));
            QTest::keyClick(&main, Qt::Key_F11);
            r.run(0.2);
            QVERIFY(r.app->ioMonitor().shown());
            QTest::keyClick(&main, Qt::Key_F11);
            r.run(0.2);
            QVERIFY(!r.app->ioMonitor().shown());
        }
    }

    void theReportScreenAsksWithItsOwnCaptionsAndClearsTheStatusCaption() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control("cmdPrn"), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.plant().ScreenNo, kReportsScreen);
        QCOMPARE(r.app->mainScreen().labels["lblStatus"].text, std::string("[출력작업]"));
        ui::ReportWindow* window = r.windows->reports();

        r.runner->post([](Application& app) { app.reportScreen().openDateDialog(); });
        r.settle();
        auto* date = window->findChild<ui::WorkDateDialogWidget*>();
        QVERIFY(date && date->isVisible());
        QCOMPARE(date->title(), QString::fromUtf8(kReportDateCaption));
        r.runner->post([](Application& app) { app.reportScreen().dateDialog().cancel(); });

        r.runner->post([](Application& app) {
            app.reportScreen().select(static_cast<int>(ReportKind::Batches));
            (void)app.reportScreen().partialPrint();
        });
        r.settle();
        QCOMPARE(r.windows->shown().reports.range.caption, std::string(kPrintRangeCaption));
        QCOMPARE(r.windows->shown().range.caption, std::string("출력할 Point 번호를 입력하세요"));
        r.runner->post([](Application& app) { app.rangeDialog().cancel(); });
        r.settle();

        QTest::keyClick(window, Qt::Key_Escape);
        r.run(0.1);
        QCOMPARE(r.plant().ScreenNo, 1);
        QCOMPARE(r.app->mainScreen().labels["lblStatus"].text, std::string());
    }

    // The design screen's overwrite question stands in the shared yes/no dialog, in
    // front; "N" (or its second button) puts the cursor back on the code, whether the
    // keyboard works the on-screen keypad or the screens directly.
    void theDesignQuestionIsTheSharedYesNoDialog() {
      for (const bool keypad : {false, true}) {
        AppRig r(keypad);
        QWidget* window = &r.windows->mainWindow();
        QTest::keyClick(window, Qt::Key_F3);
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, kDesignScreenNo);
        const int code = static_cast<int>(val(r.plant().designTable.front().SN));
        QVERIFY(code > 0);
        r.runner->post([code](Application& app) {
            app.designEditor().clickField(kFieldCode);
            const std::string digits = std::to_string(10000 + code).substr(1);
            for (char c : digits) app.designEditor().press(EntryKey::Digit, c - '0');
            app.designEditor().clickQuantity(kDesignSaveRow);
        });
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, kYesNoDialogScreen);
        ui::YesNoDialogWidget* dialog = r.windows->yesNoDialog();
        QVERIFY(dialog->isVisible());
        QWidget* atCentre = window->childAt(dialog->geometry().center());
        QVERIFY(atCentre == dialog || dialog->isAncestorOf(atCentre));
        QTest::keyClick(window, Qt::Key_N);
        r.run(0.3);
        QCOMPARE(r.plant().ScreenNo, kDesignScreenNo);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(r.app->designEditor().view().field, static_cast<int>(kFieldCode));
        QCOMPARE(r.plant().FocusSlot, kSlotDesignInput);
      }
    }
};

static Register<PanelKeysTest> registerPanelKeysTest;

}  // namespace kelmar::uitest

#include "panel_keys_test.moc"
