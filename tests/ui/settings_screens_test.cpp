// The settings screens over the main window: opened from the main screen by their
// F-key or button, typed into with the keyboard, closed; every click and key goes
// to the plant thread as a command, and the windows draw the views that follow. A
// picture of each is left for a person to look at.
#include <QTest>

#include "app_rig.h"
#include "mimic_rig.h"
#include "screens/ammeter_screen.h"
#include "screens/dosing_screen.h"
#include "screens/environment_screen.h"
#include "ui_tests.h"

namespace kelmar::uitest {

class SettingsScreensTest : public QObject {
    Q_OBJECT
private slots:
    void dosingScreenTakesAJogTimeFromTheKeyboard() {
        AppRig r(false);
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F4);
        r.run(0.3);
        ui::DosingWindow* w = r.windows->dosingWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(r.plant().ScreenNo, kDosingScreen);
        QCOMPARE(QString::fromStdString(r.app->mainScreen().labels["lblStatus"].text), QStringLiteral("[동하중 Data 설정작업]"));

        // Three rows down to the jog-on row, one column right, then 7 and 5: 7.5 s.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_7}) QTest::keyClick(w, key);
        r.run(0.3);
        QCOMPARE(QString::fromStdString(r.windows->shown().dosing.binBox.text), QStringLiteral("7."));
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("dosing-typing.png"))));
        QTest::keyClick(w, Qt::Key_5);
        r.run(0.3);
        const int bin = r.plant().materialSlots[1].BinNo;
        QCOMPARE(r.plant().dosingSteps[1].JOn[bin], 7.5f);

        // The aim switch of scale 1 under the scale grid.
        const int before = r.plant().scales[1].AimSet;
        QVERIFY(w->aimSwitch(1)->isVisible());
        QTest::mouseClick(w->aimSwitch(1), Qt::LeftButton);
        r.run(0.3);
        QCOMPARE(r.plant().scales[1].AimSet, before == 1 ? 0 : 1);
        QCOMPARE(QString::fromStdString(w->aimSwitch(1)->shown().text), before == 1 ? QStringLiteral("OFF") : QStringLiteral("ON"));
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("dosing.png"))));

        QTest::keyClick(w, Qt::Key_F8);
        r.run(0.3);
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().ScreenNo, 1);
    }

    void dosingScreenOpensByItsButtonPrintsOnThePlantClockAndClosesByItsEndButton() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control("cmdDoSet"), Qt::LeftButton);
        r.settle();
        ui::DosingWindow* w = r.windows->dosingWindow();
        QVERIFY(w->isVisible());
        QTest::mouseClick(w->printButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(r.windows->shown().dosing.printing);
        QCOMPARE(QString::fromStdString(w->printButton()->shown().text), QStringLiteral("출력중"));
        // No window timer: the sheet goes out as the plant's clock runs.
        QVERIFY(r.runUntil([&] { return !r.app->dosingScreen().view().printing; }, 120));
        QTest::mouseClick(w->endButton(), Qt::LeftButton);
        r.settle();
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().ScreenNo, 1);
    }

    void ammeterScreenTakesANameAndACurrentFromTheKeyboard() {
        AppRig r(false);
        QTest::mouseClick(r.windows->mainWindow().control("cmdAm"), Qt::LeftButton);
        r.run(0.3);
        ui::AmmeterWindow* w = r.windows->ammeterWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(r.plant().ScreenNo, kAmmeterScreen);
        QTest::keyClick(w, Qt::Key_Return);  // the name of channel 1
        typeText(w, QStringLiteral("믹서"));
        QTest::keyClick(w, Qt::Key_Return);
        for (Qt::Key key : {Qt::Key_2, Qt::Key_5, Qt::Key_0}) QTest::keyClick(w, key);  // full current
        r.run(0.3);
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("ammeter-typing.png"))));
        QTest::keyClick(w, Qt::Key_Return);
        r.run(0.3);
        QCOMPARE(QString::fromStdString(r.plant().ammeters[1].Name), QStringLiteral("믹서"));
        QCOMPARE(r.plant().ammeters[1].FullAmp, 250);
        // The live grid follows the currents on the plant thread.
        r.run(1.0);
        QVERIFY(!r.windows->shown().ammeters.live.at(1, 2).empty());
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("ammeter.png"))));
        QTest::keyClick(w, Qt::Key_F8);
        r.run(0.3);
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().ScreenNo, 1);
    }

    void environmentScreenSavesATimerAnOptionAndTheDoorLimitsOnClose() {
        AppRig r(false);
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F6);
        r.run(0.3);
        ui::EnvironmentWindow* w = r.windows->environmentWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(r.plant().ScreenNo, kEnvironmentScreen);
        QTest::mouseClick(w->choice(86, 2), Qt::LeftButton);  // "설정,계량,오차"
        QTest::mouseClick(w->delayLabel(), Qt::LeftButton);
        r.run(0.3);
        r.app->environmentScreen().clickTimerCell(4);
        for (Qt::Key key : {Qt::Key_4, Qt::Key_Period, Qt::Key_5}) QTest::keyClick(w, key);
        r.run(0.3);
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("environment-typing.png"))));
        QTest::keyClick(w, Qt::Key_Return);
        // The idle current of "close when empty": a click on its box, then the digits.
        const bool closeWhenEmpty = r.plant().settings.Limits[10] == 1;
        QTest::mouseClick(w->closeWhenEmptyBox(), Qt::LeftButton);
        QTest::mouseClick(w->idleAmpsBox(), Qt::LeftButton);
        r.run(0.3);
        for (Qt::Key key : {Qt::Key_4, Qt::Key_2, Qt::Key_Return}) QTest::keyClick(w, key);
        r.run(0.3);
        QCOMPARE(QString::fromStdString(w->idleAmpsBox()->shown().text), QStringLiteral("42"));
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("environment.png"))));
        QCOMPARE(r.plant().settings.Options[86], 0);
        QTest::keyClick(w, Qt::Key_F8);
        r.run(0.3);
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().settings.Options[86], 2);
        QCOMPARE(r.plant().settings.Timers[20], 4.5f);
        QCOMPARE(r.plant().settings.Limits[10], closeWhenEmpty ? 0.0f : 1.0f);
        QCOMPARE(r.plant().settings.Limits[11], 42.0f);
        QCOMPARE(r.plant().ScreenNo, 1);
    }
};

static Register<SettingsScreensTest> registerSettingsScreensTest;

}  // namespace kelmar::uitest

#include "settings_screens_test.moc"
