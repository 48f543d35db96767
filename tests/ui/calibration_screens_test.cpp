// The calibration screen over the main window and varnok's set-up window, worked by
// clicks and keys on the real widgets offscreen; pictures of both are kept in the
// snapshot folder.
#include <QTest>

#include "app_rig.h"
#include "mimic_rig.h"
#include "screens/calibration_model.h"
#include "screens/dialogs/code_dialog.h"
#include "ui/calibration_window.h"
#include "ui_tests.h"

#ifdef KELMAR_WITH_VARNOK_WINDOW
#include <QTemporaryDir>

#include "setup-utility/setup_model.h"
#include "setup-utility/setup_window.h"
#endif

namespace kelmar::uitest {

// Drives the calibration window and, when built with it, varnok's set-up window, each on its own
// model, with no plant ticks between most steps.
class CalibrationScreensTest : public QObject {
    Q_OBJECT
private slots:
    void calibrationWindowByClicksAndKeys() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control("cmdBuD"), Qt::LeftButton);
        QCOMPARE(r.plant().ScreenNo, kCodeDialogScreen);
        // The access code goes straight into the dialog's model, character by character, and is
        // confirmed there rather than typed as keys.
        for (char c : std::string("6392")) r.app->codeDialog().typeChar(c);
        r.app->codeDialog().confirm();
        // Redraws the windows from the current views so that the calibration window is shown
        // before it is checked.
        r.windows->refresh();
        ui::CalibrationWindow* screen = r.windows->calibration();
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(r.plant().ScreenNo, kCalibrationScreen);

        QTest::mouseClick(screen->button("분동가능여부 판정 SKIP"), Qt::LeftButton);
        QTest::mouseClick(screen->button("Zero점"), Qt::LeftButton);
        QTest::keyClick(screen, Qt::Key_0);
        QTest::keyClick(screen, Qt::Key_Return);
        QVERIFY(!r.app->calibration().view().zeroCount.empty());
        // Puts 1000 kg on scale 1 of the simulated plant, then runs half a second of plant time so
        // the scans read the load.
        r.site->card()->plant().setTestWeightKg(1, 1000);
        r.run(0.5);
        QTest::mouseClick(screen->button("분동점"), Qt::LeftButton);
        // The digits 1, 0, 0, 0 build "1000" in the open entry, which Return below confirms into
        // testKg.
        for (Qt::Key k : {Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_0}) QTest::keyClick(screen, k);
        r.windows->refresh();
        // The picture is taken with the typed value still in its box, before Return confirms it.
        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("calibration-")));
        QTest::keyClick(screen, Qt::Key_Return);
        QCOMPARE(r.app->calibration().view().testKg, std::string("1000"));
        r.run(0.3);

        // Esc closes the screen: the main screen is always reachable.
        QTest::keyClick(screen, Qt::Key_Escape);
        r.windows->refresh();
        // Screen 1 is the main screen.
        QCOMPARE(r.plant().ScreenNo, 1);
        QVERIFY(!screen->isVisible());
    }

#ifdef KELMAR_WITH_VARNOK_WINDOW
    // Works on a fresh database file in a temporary folder that is removed when the test ends.
    void varnokSetupWindow() {
        QTemporaryDir dir;
        VirtualClock clock{DateTime{2026, 12, 12, 9, 0, 0, 0}};
        SetupModel model(dir.path().toStdString() + "/MzFull.Mdb", clock, "varnok-1");
        QVERIFY(static_cast<bool>(model.open()));
        setup::SetupWindow window(model, [] {});
        window.show();
        // Typing '2' into row 1, column 11 of the scales grid opens an entry box.
        window.typeOnGrid(SetupGrid::Scales, 1, 11, '2');
        QVERIFY(model.box().open);
        window.typeOnGrid(SetupGrid::Scales, 1, 3, '\r');  // another cell: the first box closes unwritten
        model.closeBox();
        window.typeOnGrid(SetupGrid::Bins, 2, 4, '3');  // bin 4 is unused: refused with a message
        QVERIFY(!model.message().empty());
        window.refresh();
        // The grabbed window is saved as a picture in the snapshot folder.
        QVERIFY(window.grab().save(snapshotPath(QStringLiteral("varnok-setup.png"))));
    }
#endif
};

static Register<CalibrationScreensTest> registerCalibrationScreens;

}  // namespace kelmar::uitest

#include "calibration_screens_test.moc"
