// The calibration screen over the main window, reached through the code dialog and
// worked by clicks and keys on the real widgets offscreen, with the keypad on the
// simulated panel and with the PC keyboard of a plant with its real panel. Esc and
// F8 always lead back to the main screen. A picture of the screen with a scale
// selected and a test weight on it is kept in the snapshot folder.
#include <QTest>

#include <cstring>

#include "app_rig.h"
#include "core/format.h"
#include "mimic_rig.h"
#include "screens/calibration_model.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/main_screen_model.h"
#include "ui_tests.h"

namespace kelmar::uitest {
namespace {

constexpr int kMainScreen = 1;
constexpr int kScale = 3;  // sand, 3000 kg

// One key on the main window, then time for the scans to read it (a key typed on the
// simulated panel is held until a scan has seen it; one digit is read per scan).
void press(AppRig& r, Qt::Key key) {
    QTest::keyClick(&r.windows->mainWindow(), key);
    r.run(0.1);
}

void click(AppRig& r, QWidget* control) {
    QVERIFY(control && control->isVisible());
    QTest::mouseClick(control, Qt::LeftButton);
    r.settle();
}

// The "분동" button and the access code typed on the keyboard.
void openCodeDialog(AppRig& r, const char* code) {
    click(r, r.windows->mainWindow().control("cmdBuD"));
    QCOMPARE(r.plant().ScreenNo, kCodeDialogScreen);
    QVERIFY(r.windows->codeDialog()->isVisible());
    for (const char* c = code; *c; ++c) press(r, static_cast<Qt::Key>(Qt::Key_0 + (*c - '0')));
    QCOMPARE(r.windows->codeDialog()->box()->shown().text, std::string(std::strlen(code), '*'));
}

// The code is checked away from the plant thread: its answer comes with a later scan.
void answerArrives(AppRig& r) {
    r.app->mainScreenModel().waitForAccessCheck();
    r.run(0.1);
}

// `picture`: the windows with the code dialog open are kept under this prefix. Enter on
// the typed code confirms it.
void openCalibration(AppRig& r, const QString& picture = {}) {
    openCodeDialog(r, "6392");
    if (!picture.isEmpty()) QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), picture));
    press(r, Qt::Key_Return);
    answerArrives(r);
    QCOMPARE(r.plant().ScreenNo, kCalibrationScreen);
    QCOMPARE(r.app->mainScreen().labels["lblStatus"].text, std::string("[분동 설정작업]"));
    QVERIFY(r.windows->calibration()->isVisible());
    QVERIFY(!r.windows->codeDialog()->isVisible());
}

bool saveSnapshotOf(AppRig& r, const QString& prefix) { return r.windows->saveSnapshots(snapshotPath(QString()), prefix); }

}  // namespace

class CalibrationScreenTest : public QObject {
    Q_OBJECT
private slots:
    void calibratesAScaleByClicksAndKeys() {
        AppRig r;
        openCalibration(r, QStringLiteral("code-dialog-"));
        ui::CalibrationWidget* screen = r.windows->calibration();

        // A double click on the scale's row selects it.
        const RectTwips row = screen->table()->cellRect(kScale, 1);
        QTest::mouseDClick(screen->table(), Qt::LeftButton, {},
                           QPoint((row.left + row.width / 2) / 15, (row.top + row.height / 2) / 15));
        r.settle();
        QCOMPARE(r.app->calibration().view().scale, kScale);
        QCOMPARE(r.windows->shown().calibration.scaleText, std::string("Scale 03"));

        click(r, screen->button("분동가능여부 판정 SKIP"));
        click(r, screen->button("Zero점"));
        QCOMPARE(r.plant().FocusSlot, kSlotZeroEntry);
        press(r, Qt::Key_0);
        press(r, Qt::Key_Return);
        QVERIFY(!r.app->calibration().view().zeroCount.empty());

        r.site->card()->plant().setTestWeightKg(kScale, 1000);
        r.run(1.0);
        // The live values follow the load through the published views.
        QVERIFY(val(r.windows->shown().calibration.liveWeight) > 900);
        click(r, screen->button("분동점"));
        for (Qt::Key k : {Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_0}) press(r, k);
        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("calibration-")));
        press(r, Qt::Key_Return);
        QCOMPARE(r.app->calibration().view().testKg, std::string("1000"));

        // With the weights off (OK wants the range left above the live count to cover the
        // full scale), OK takes the edited span and the zero count into the scale; its
        // table row shows them.
        r.site->card()->plant().setTestWeightKg(kScale, 0);
        r.run(1.0);
        const CalibrationView& v = r.app->calibration().view();
        click(r, screen->button("OK"));
        QCOMPARE(formatNumber(r.plant().scales[kScale].Span, "0.0000000000000"), v.editedSpan);
        QCOMPARE(formatNumber(r.plant().scales[kScale].ZeroG, "0"), v.zeroCount);
        QCOMPARE(r.windows->shown().calibration.table.at(kScale - 1, 3), v.editedSpan);

        press(r, Qt::Key_F8);
        QCOMPARE(r.plant().ScreenNo, kMainScreen);
        QVERIFY(!screen->isVisible());
    }

    // The slump panel on the real widgets: the toggle shows it with the settings block's
    // values, a click on the upper graph limit opens its box with the old value in
    // "기존값", keys type the new one, and OK packs setting text 25 and moves the
    // mimic's mixing graph to the new range.
    void slumpPanelSetsTheMixingGraphRange() {
        AppRig r;
        openCalibration(r);
        ui::CalibrationWidget* screen = r.windows->calibration();
        QVERIFY(!screen->slumpValue(4)->isVisible());
        click(r, screen->button("슬럼프분동"));
        QVERIFY(screen->slumpValue(4)->isVisible());
        const SettingsBlock& s = r.plant().settings;
        QCOMPARE(screen->slumpValue(3)->shown().text, formatNumber(decimalOf(s.SlumpSettings[3]), "0"));
        QCOMPARE(screen->slumpValue(5)->shown().text, formatNumber(s.SlumpFactor, "0.0000000000"));
        const std::string oldUpper = screen->slumpValue(4)->shown().text;
        click(r, screen->slumpValue(4));
        QCOMPARE(r.plant().FocusSlot, kSlotSlumpHighEntry);
        QCOMPARE(r.windows->shown().main.previousValue.text, oldUpper);
        for (Qt::Key k : {Qt::Key_1, Qt::Key_2, Qt::Key_0}) press(r, k);
        press(r, Qt::Key_Return);
        QCOMPARE(screen->slumpValue(4)->shown().text, std::string("120"));
        QCOMPARE(r.windows->shown().main.previousValue.text, std::string("기존값"));
        QVERIFY(saveSnapshotOf(r, QStringLiteral("calibration-slump-")));
        click(r, screen->button("슬럼프 OK"));
        r.run(0.1);
        QCOMPARE(s.Texts[25].substr(18), std::string("000120"));
        QCOMPARE(r.windows->shown().mimicLayout.graphAxisMaximum, 120.0);
        press(r, Qt::Key_F8);
    }

    // Whichever keyboard the plant has, Esc and F8 lead out of the code dialog and out
    // of the calibration screen (an open entry first); there is no state without a way back.
    void escAndF8AlwaysLeadBackToTheMainScreen() {
        for (bool virtualKeypad : {true, false}) {
            AppRig r(virtualKeypad);
            for (Qt::Key leave : {Qt::Key_Escape, Qt::Key_F8}) {
                openCodeDialog(r, "12");
                press(r, leave);
                QCOMPARE(r.plant().ScreenNo, kMainScreen);
                QVERIFY(!r.windows->codeDialog()->isVisible());
            }
            openCodeDialog(r, "1");  // Esc on the mimic window leaves it too
            QTest::keyClick(&r.windows->mimicWindow(), Qt::Key_Escape);
            r.run(0.1);
            QCOMPARE(r.plant().ScreenNo, kMainScreen);
            openCodeDialog(r, "999");  // a wrong code: the dialog closes, the screen stays shut
            click(r, r.windows->codeDialog()->okButton());
            answerArrives(r);
            QCOMPARE(r.plant().ScreenNo, kMainScreen);

            openCalibration(r);
            click(r, r.windows->calibration()->button("분동가능여부 판정 SKIP"));
            click(r, r.windows->calibration()->button("Zero점"));
            QVERIFY(r.app->calibration().view().entryOpen);
            press(r, Qt::Key_Escape);
            QVERIFY(!r.app->calibration().view().entryOpen);
            QCOMPARE(r.plant().ScreenNo, kCalibrationScreen);
            press(r, Qt::Key_Escape);
            QCOMPARE(r.plant().ScreenNo, kMainScreen);
            QVERIFY(!r.windows->calibration()->isVisible());
            QCOMPARE(r.app->mainScreen().labels["lblStatus"].text, std::string());  // the caption goes with the screen

            // The code change is asked over the calibration screen and returns to it.
            openCalibration(r);
            click(r, r.windows->calibration()->button("분동 Password재설정"));
            QCOMPARE(r.plant().ScreenNo, kCodeDialogScreen);
            press(r, Qt::Key_Escape);
            QCOMPARE(r.plant().ScreenNo, kCalibrationScreen);
            press(r, Qt::Key_F8);
            QCOMPARE(r.plant().ScreenNo, kMainScreen);
        }
    }
};

static Register<CalibrationScreenTest> registerCalibrationScreen;

}  // namespace kelmar::uitest

#include "calibration_screen_test.moc"
