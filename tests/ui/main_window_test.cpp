// The main screen window: what it draws from the main screen's view.
#include <QTest>

#include "mimic_rig.h"
#include "links/link_status_view.h"
#include "ui/main_window.h"
#include "ui_tests.h"

namespace kelmar::uitest {

// Each private slot is one test case that builds its own MimicRig and window, so no state carries
// from one case to the next; the static Register object below enrols the class.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Sets two command views and one lamp, refreshes once, then checks each control's back colour;
    // "방출시작" is given no view, so grey is what an unwritten command shows.
    void commandLabelsShowTheirState() {
        MimicRig m;
        IoMonitorModel monitor;
        // The first brace list gives only three sources, and the second argument is left empty.
        ui::MainWindow window({&m.rig.mainScreen, &monitor, &m.model.layout().messageDialog}, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m.rig.mainScreen.commands[Command::WeighingStart] = LabelView{"계량시작", kRed};
        m.rig.mainScreen.commands[Command::AlarmGo] = LabelView{"ALARM GO", kGrey};
        m.rig.mainScreen.indicatorLamps[3] = true;
        // Every check reads the window after this refresh, so a view changed in mainScreen is
        // expected on screen only after it.
        window.refresh();
        QCOMPARE(window.control("계량시작")->shown().backColour, kRed);
        QCOMPARE(window.control("ALARM GO")->shown().backColour, kGrey);
        QCOMPARE(window.control("방출시작")->shown().backColour, kGrey);
        // The save fails the test only if the picture cannot be written.
        QVERIFY(window.grab().save(snapshotPath(QStringLiteral("main-screen.png"))));
    }

    // The lamps carry the site's names; a long received frame keeps its end in
    // view; boxes the plant has not written stay in view under their captions.
    void lampNamesFrameEndAndEmptyBoxes() {
        MimicRig m;
        IoMonitorModel monitor;
        LinkStatusView link;
        ui::MainWindow window(
            {&m.rig.mainScreen, &monitor, &m.model.layout().messageDialog, &link, nullptr, nullptr, &m.rig.mimic.alarmMessage}, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto names = std::make_shared<IndicatorNames>();
        (*names)[38] = "C2 사일로 저레벨";
        m.rig.mainScreen.indicatorNames = names;
        m.rig.mainScreen.indicatorLamps[38] = true;
        const std::string frame = "000130012340000000000000000215004560000000000000123456789012345678901234567890서울 제2공장 부산 현장";
        link.receiveLine = {"107", "출하 Order 수신", "", frame};
        window.refresh();
        // A named lamp shows its number, a line break, then its name; lamp 37, with no name, shows
        // its number alone and keeps the colour of an unlit lamp.
        QCOMPARE(window.indicators().lamp(38)->shown().text, std::string("38\nC2 사일로 저레벨"));
        QCOMPARE(window.indicators().lamp(37)->shown().text, std::string("37"));
        QVERIFY(window.indicators().lamp(38)->shown().backColour != window.indicators().lamp(37)->shown().backColour);

        const QString shown = window.namedLabel("lblLinkState4")->drawnText();
        // A leading ellipsis (U+2026) means the text was cut at its start, so the frame's end
        // stays in view.
        QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("부산 현장")), qPrintable(shown));
        // A ten-character frame fits the label and is drawn whole, with no ellipsis.
        link.receiveLine[3] = "0001300123";
        window.refresh();
        QCOMPARE(window.namedLabel("lblLinkState4")->drawnText(), QStringLiteral("0001300123"));

        QVERIFY(window.namedLabel("lblMixer")->isVisible());
        // The alarm line stays empty until alarmMessage has text, and it shows that text unchanged
        // after the next refresh.
        QVERIFY(window.control("alarmLine")->shown().text.empty());
        m.rig.mimic.alarmMessage.text = "Com3 열기 실패 (출하관리)";
        window.refresh();
        QCOMPARE(window.control("alarmLine")->shown().text, std::string("Com3 열기 실패 (출하관리)"));
        QCOMPARE(window.namedLabel("lblBelt")->shown().text, std::string("벨트콘(IB) Time"));
    }
};

static Register<MainWindowTest> registerMainWindowTest;

}  // namespace kelmar::uitest

#include "main_window_test.moc"
