// The main screen window: what it draws from the main screen's view.
#include <QTest>

#include "mimic_rig.h"
#include "ui/main_window.h"
#include "ui_tests.h"

namespace kelmar::uitest {

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void commandLabelsShowTheirState() {
        MimicRig m;
        IoMonitorModel monitor;
        ui::MainWindow window({&m.rig.mainScreen, &monitor, &m.model.layout().messageDialog}, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m.rig.mainScreen.commands[Command::WeighingStart] = LabelView{"계량시작", kRed};
        m.rig.mainScreen.commands[Command::AlarmGo] = LabelView{"ALARM GO", kGrey};
        m.rig.mainScreen.indicatorLamps[3] = true;
        window.refresh();
        QCOMPARE(window.control("계량시작")->shown().backColour, kRed);
        QCOMPARE(window.control("ALARM GO")->shown().backColour, kGrey);
        QCOMPARE(window.control("방출시작")->shown().backColour, kGrey);
        QVERIFY(window.grab().save(snapshotPath(QStringLiteral("main-screen.png"))));
    }
};

static Register<MainWindowTest> registerMainWindowTest;

}  // namespace kelmar::uitest

#include "main_window_test.moc"
