// The settings screens over the main window: opened from the main screen by their
// F-key, typed into with the keyboard, closed; a picture of each is left for a
// person to look at.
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
        r.windows->refresh();
        ui::DosingWindow* w = r.windows->dosingWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(r.plant().ScreenNo, kDosingScreen);
        QCOMPARE(QString::fromStdString(r.app->mainScreen().labels["lblStatus"].text), QStringLiteral("[동하중 Data 설정작업]"));

        // Three rows down to the jog-on row, one column right, then 7 and 5: 7.5 s.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_7}) QTest::keyClick(w, key);
        QCOMPARE(QString::fromStdString(r.app->dosingScreen().view().binBox.text), QStringLiteral("7."));
        r.windows->refresh();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("dosing-typing.png"))));
        QTest::keyClick(w, Qt::Key_5);
        const int bin = r.plant().materialSlots[1].BinNo;
        QCOMPARE(r.plant().dosingSteps[1].JOn[bin], 7.5f);
        r.windows->refresh();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("dosing.png"))));

        QTest::keyClick(w, Qt::Key_F8);
        r.windows->refresh();
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().ScreenNo, 1);
    }

    void dosingScreenOpensByItsButtonAndClosesByItsEndButton() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control("cmdDoSet"), Qt::LeftButton);
        r.windows->refresh();
        ui::DosingWindow* w = r.windows->dosingWindow();
        QVERIFY(w->isVisible());
        // F4 again while the screen is open opens nothing new.
        r.app->mainScreenModel().dosingButton();
        QCOMPARE(r.plant().ScreenNo, kDosingScreen);
        QTest::mouseClick(w->endButton(), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().ScreenNo, 1);
    }

    void ammeterScreenTakesANameAndACurrentFromTheKeyboard() {
        AppRig r(false);
        QTest::mouseClick(r.windows->mainWindow().control("cmdAm"), Qt::LeftButton);
        r.windows->refresh();
        ui::AmmeterWindow* w = r.windows->ammeterWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(r.plant().ScreenNo, kAmmeterScreen);
        QTest::keyClick(w, Qt::Key_Return);  // the name of channel 1
        QTest::keyClicks(w, QStringLiteral("믹서"));
        QTest::keyClick(w, Qt::Key_Return);
        for (Qt::Key key : {Qt::Key_2, Qt::Key_5, Qt::Key_0}) QTest::keyClick(w, key);  // full current
        r.windows->refresh();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("ammeter-typing.png"))));
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(r.plant().ammeters[1].Name), QStringLiteral("믹서"));
        QCOMPARE(r.plant().ammeters[1].FullAmp, 250);
        r.windows->refresh();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("ammeter.png"))));
        QTest::keyClick(w, Qt::Key_F8);
        r.windows->refresh();
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().ScreenNo, 1);
    }

    void environmentScreenSavesATimerAndAnOptionOnClose() {
        AppRig r(false);
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F6);
        r.windows->refresh();
        ui::EnvironmentWindow* w = r.windows->environmentWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(r.plant().ScreenNo, kEnvironmentScreen);
        QTest::mouseClick(w->choice(86, 2), Qt::LeftButton);  // "설정,계량,오차"
        QTest::mouseClick(w->delayLabel(), Qt::LeftButton);
        r.app->environmentScreen().clickTimerCell(4);
        for (Qt::Key key : {Qt::Key_4, Qt::Key_Period, Qt::Key_5}) QTest::keyClick(w, key);
        r.windows->refresh();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("environment-typing.png"))));
        QTest::keyClick(w, Qt::Key_Return);
        r.windows->refresh();
        QVERIFY(r.windows->mainWindow().grab().save(snapshotPath(QStringLiteral("environment.png"))));
        QCOMPARE(r.plant().option(86), 0);
        QTest::keyClick(w, Qt::Key_F8);
        r.windows->refresh();
        QVERIFY(!w->isVisible());
        QCOMPARE(r.plant().option(86), 2);
        QCOMPARE(r.plant().settings.Timers[20], 4.5f);
        QCOMPARE(r.plant().ScreenNo, 1);
    }
};

static Register<SettingsScreensTest> registerSettingsScreensTest;

}  // namespace kelmar::uitest

#include "settings_screens_test.moc"
