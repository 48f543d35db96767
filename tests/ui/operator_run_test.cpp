// The plant controller with its windows on the simulated plant, worked as an
// operator would: orders from the shipping office, the weighing started by a
// click on "계량시작" and by the keypad's start key, pictures of both windows
// mid-batch; and every bottom-bar command label clicked against what it must do.
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>

#include "app_rig.h"
#include "mimic_rig.h"
#include "ui_tests.h"

namespace kelmar::uitest {
namespace {

bool weighingAwaited(Plant& p) { return p.panel.Lamp[2][1] == 1; }

bool anyFeeding(const Plant& p) {
    for (int s = 1; s <= p.ScaleCount; ++s) {
        if (isWeighing(p.scales[s].step)) return true;
    }
    return false;
}

// The operator answers what the plant asks while a batch runs: alarms, and in the
// semi-automatic mode the discharge start, each by its label.
void answerThePlant(AppRig& r) {
    if (!r.plant().AlarmQueue.empty()) QTest::mouseClick(r.windows->mainWindow().control("ALARM GO"), Qt::LeftButton);
    if (r.plant().panel.Lamp[2][2] == 1) QTest::mouseClick(r.windows->mainWindow().control("방출시작"), Qt::LeftButton);
}

}  // namespace

class OperatorRunTest : public QObject {
    Q_OBJECT
private slots:
    void ordersStartedByClickAndByKeypad() {
        AppRig r;
        r.ordersFromTheOffice();
        QVERIFY2(r.runUntil([&] { return weighingAwaited(r.plant()); }, 60), "the first order is planned");
        ui::LabelWidget* start = r.windows->mainWindow().control("계량시작");
        r.windows->refresh();
        QCOMPARE(start->shown().backColour, kRed);

        QTest::mouseClick(start, Qt::LeftButton);
        r.settle();
        QCOMPARE(r.plant().panel.Lamp[2][1], 0);
        QVERIFY(r.plant().OperatorGo);
        QCOMPARE(r.plant().orders[1].Started, std::string("1"));
        QCOMPARE(start->shown().backColour, kGrey);

        // Mid-batch: the gauges move, the pictures are taken.
        QVERIFY(r.runUntil([&] { return anyFeeding(r.plant()); }, 30));
        r.run(3.0);
        const auto& gauge1 = r.windows->mimicWindow().gauge(1);
        QVERIFY2(gauge1.bar->state().barTopTwips < ui::kBarColumnTwips || r.windows->mimicWindow().gauge(3).bar->state().barTopTwips < ui::kBarColumnTwips,
                 "an aggregate gauge rises");
        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("click-")));

        // The next order is started from the keypad: key 5.2 through the virtual keypad.
        const bool next = r.runUntil([&] {
            answerThePlant(r);
            return weighingAwaited(r.plant());
        }, 900);
        QVERIFY2(next, "the next order waits for the weighing start");
        QTest::mouseClick(r.windows->keypad()->button({5, 2}), Qt::LeftButton);
        QVERIFY(r.site->card()->lamp(2, 1));  // the key is still down until a scan has read it
        r.run(0.1);
        QCOMPARE(r.plant().panel.Lamp[2][1], 0);
        QVERIFY(r.runUntil([&] { return anyFeeding(r.plant()); }, 30));
        r.run(3.0);
        QVERIFY(r.windows->saveSnapshots(snapshotPath(QString()), QStringLiteral("keypad-")));
    }

    void bottomBarCommandsDoWhatTheySay() {
        AppRig r;
        Plant& p = r.plant();
        SimulatedCard& card = *r.site->card();
        struct Row {
            const char* label;
            std::function<void()> setup;
            std::function<bool()> done;  // what must hold after the click
        };
        const int autoBefore = p.panel.Lamp[2][5];
        const int zeroBefore = p.panel.Lamp[2][6];
        const int continuousBefore = p.panel.Lamp[2][4];
        const auto raise = [&](const char* entry) {
            p.AlarmQueue = entry;
            r.run(0.06);  // the display refresh of the scan
        };
        const Row rows[] = {
            {" 자동 반자동", [] {}, [&] { return p.panel.Lamp[2][5] != autoBefore; }},
            {"AUTO ZERO", [] {}, [&] { return p.panel.Lamp[2][6] != zeroBefore; }},
            {"연속작업", [] {}, [&] { return p.panel.Lamp[2][4] != continuousBefore; }},
            // Scale 1's mode switch on manual: ZERO RESET drops its offset, ZERO takes the weight shown.
            {" ZERO RESET", [&] { card.setInput(70, 1, false); p.scales[1].ZeroOffset = 5; r.run(0.1); },
             [&] { return p.scales[1].ZeroOffset == 0; }},
            {"ZERO", [&] { p.scales[1].ZeroOffset = -3; r.run(0.1); },
             [&] { return std::abs(p.scales[1].ZeroOffset) < 1.0; }},
            {"ALARM GO", [&] { raise("2100001"); }, [&] { return p.AlarmQueue.empty(); }},
            {"BZ. RESET", [&] { raise("2100001"); },
             [&] { return p.panel.Lamp[1][2] == 0 && p.AlarmQueue == "2100000"; }},
            {"A' GO RESET", [&] { card.releaseInput(70, 1); raise("0100051"); }, [&] { return p.AlarmQueue.empty(); }},
            {"방출시작", [&] { p.panel.Lamp[2][2] = 1; p.OperatorGo = false; },
             [&] { return p.panel.Lamp[2][2] == 0 && p.OperatorGo; }},
            {"계량시작", [&] { p.panel.Lamp[2][1] = 1; p.OperatorGo = false; },
             [&] { return p.panel.Lamp[2][1] == 0 && p.OperatorGo; }},
            {"lblLink", [] {}, [&] { return p.ShippingLinkOn; }},
        };
        QVERIFY(!p.ShippingLinkOn);
        for (const Row& row : rows) {
            row.setup();
            r.settle();
            ui::LabelWidget* label = r.windows->mainWindow().control(row.label);
            QVERIFY2(label && label->isVisible(), row.label);
            QTest::mouseClick(label, Qt::LeftButton);
            r.settle();
            QVERIFY2(row.done(), row.label);
            p.AlarmQueue.clear();
        }
        // The shipping bell label is a lamp only: a click changes nothing.
        const int bell = p.panel.Lamp[1][1];
        QTest::mouseClick(r.windows->mainWindow().control("출하벨 A/M"), Qt::LeftButton);
        r.settle();
        QCOMPARE(p.panel.Lamp[1][1], bell);
    }

    void keyboardActsAsTheKeypad() {
        AppRig r;
        // F7 is the keypad's F7 (key 4.7): the end-of-work confirmation; F2 (key 4.2) cancels it.
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F7);
        r.run(0.1);
        QCOMPARE(r.plant().ScreenNo, 4);
        QVERIFY(r.windows->confirmDialog()->isVisible());
        QTest::keyClick(&r.windows->mimicWindow(), Qt::Key_F2);
        r.run(0.1);
        QCOMPARE(r.plant().ScreenNo, 1);
        QVERIFY(!r.windows->confirmDialog()->isVisible());
        QVERIFY(!r.app->ended());
        // Key 3.6 has no PC key; a click on the moisture grid and typed digits enter a moisture.
        ui::GridWidget* grid = r.windows->mimicWindow().entryGrid(EntryGrid::Moisture);
        const RectTwips cell = grid->cellRect(1, 1);
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint((cell.left + cell.width / 2) / 15, (cell.top + cell.height / 2) / 15));
        r.settle();
        for (Qt::Key key : {Qt::Key_1, Qt::Key_5, Qt::Key_6}) {
            QTest::keyClick(&r.windows->mimicWindow(), key);
            r.run(0.1);
        }
        QCOMPARE(r.plant().aggregates.GravelMoisture[1], 15.6F);
    }

    void keyboardOnARealPanelReachesTheModels() {
        AppRig r(false);
        QVERIFY(r.windows->keypad() == nullptr);
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F2);  // the water share dialog takes a number
        r.run(0.2);  // the keys reach the screens one per scan
        QCOMPARE(r.plant().ScreenNo, 4);
        for (Qt::Key key : {Qt::Key_6, Qt::Key_5}) QTest::keyClick(&r.windows->mainWindow(), key);
        r.run(0.2);  // the keys reach the screens one per scan
        QCOMPARE(r.app->confirmDialog().view().boxText, std::string("65"));
        QCOMPARE(r.windows->shown().confirm.boxText, std::string("65"));
        QTest::keyClick(&r.windows->mainWindow(), Qt::Key_F1);
        r.run(0.2);  // the keys reach the screens one per scan
        QCOMPARE(r.plant().ScreenNo, 1);
        QCOMPARE(r.plant().settings.Limits[8], 65.0F);
    }

    void endOfWorkConfirmedFromTheDialog() {
        AppRig r;
        QTest::mouseClick(r.windows->mainWindow().control("cmdEnd"), Qt::LeftButton);
        r.settle();
        QCOMPARE(r.plant().ScreenNo, 4);
        QVERIFY(!r.app->ended());
        ui::ConfirmDialogWidget* dialog = r.windows->confirmDialog();
        QVERIFY(dialog && dialog->isVisible());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY2(!r.app->ended(), "a click only posts the command; the plant thread runs it");
        r.settle();
        QVERIFY(r.app->ended());
    }
};

static Register<OperatorRunTest> registerOperatorRunTest;

}  // namespace kelmar::uitest

#include "operator_run_test.moc"
