// The keypad pass on the simulated plant: keys pressed on the card, the scan
// reading them, the pass dispatching them to the screen in front, the plant
// commands and the alarm answers, and the acknowledge lamp.
#include "screens/keypad_dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/alarm_queue.h"
#include "screens/keypad_rig.h"

namespace kelmar {
namespace {

using testing::KeypadRig;

// The print-entry grid column that volumeCell focuses, so that digit keys go into its edit box.
constexpr int kVolumeCol = 2;

// Each case runs on a fresh rig: arrange, which may be empty, then act, then check.
struct KeypadCase {
    const char* intent;
    std::function<void(KeypadRig&)> arrange;
    std::function<void(KeypadRig&)> act;
    std::function<void(KeypadRig&)> check;
};

// A scale paused by a forced completion while it fed G1, its alarm shown.
void forcedWeighing(KeypadRig& r) {
    // SavedStep is Coarse, so an answer that resumes feeding sends the scale back to Coarse.
    ScaleRecord& scale = r.plant.scales[1];
    scale.CurBatch = 1;
    scale.CurBin = 1;
    scale.step = Step::ForcedPause;
    scale.SavedStep = Step::Coarse;
    r.plant.planned[1].SetKg[1] = 500;
    raiseAlarm(r.plant.AlarmQueue, AlarmEntry{1, 1, kAlarmForcedWeighing, true});
    // A scan must pass after the alarm is raised before its answer keys are taken.
    r.scanOnce();  // the display opens the answer labels
}

// A scale waiting on its over-weigh alarm.
void overWeighed(KeypadRig& r) {
    r.plant.scales[1].step = Step::OverWeighed;
    raiseAlarm(r.plant.AlarmQueue, AlarmEntry{1, 1, kAlarmOverWeigh, true});
    r.scanOnce();
}

void volumeCell(KeypadRig& r) { r.mainScreen.printEntry().focusGrid(kVolumeCol); }

const std::string& boxText(KeypadRig& r) { return r.mainScreen.printEntry().view().boxText; }

TEST(KeypadPass, KeysOnTheSimulatedPanel) {
    const KeypadCase cases[] = {
        {"a held digit types once", volumeCell,
         [](KeypadRig& r) {
             // Held for ten scans, the digit goes into the box once, since only its first scan is
             // a press.
             r.card.pressKey(2, 3);  // digit 1
             for (int i = 0; i < 10; ++i) r.scanOnce();
             r.card.releaseKey(2, 3);
             r.scanOnce();
         },
         [](KeypadRig& r) { EXPECT_EQ(boxText(r), "1"); }},
        {"a second point is ignored", volumeCell, [](KeypadRig& r) { r.type("1..5"); },
         [](KeypadRig& r) { EXPECT_EQ(boxText(r), "1.5"); }},
        {"key 3.7 on one character empties the box, which stays open", volumeCell,
         [](KeypadRig& r) { r.type("7<"); },
         [](KeypadRig& r) {
             EXPECT_TRUE(r.mainScreen.printEntry().boxOpen());
             EXPECT_EQ(boxText(r), "");
         }},
        {"key 3.7 on an empty box does nothing and is not acknowledged", volumeCell,
         [](KeypadRig& r) {
             r.type("7<");
             // The mark is taken after the first "7<", so only writes made for the second erase
             // are looked at.
             const std::size_t mark = r.lampMark();
             r.type("<");
             EXPECT_FALSE(r.lampLitSince(mark, 1, bitOf(Lamp::KeyTaken)));
         },
         [](KeypadRig& r) {
             EXPECT_TRUE(r.mainScreen.printEntry().boxOpen());
             EXPECT_EQ(boxText(r), "");
         }},
        {"F4 on the main screen opens the dosing screen",
         [](KeypadRig& r) { r.mainScreen.setScreenOpener(Screen::Dosing, [&r] { r.plant.ScreenNo = 3; }); },
         [](KeypadRig& r) { r.tap(4, 4); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.ScreenNo, 3);
             EXPECT_EQ(r.mainView.labels[kStatusLabel].text, "[동하중 Data 설정작업]");
         }},
        {"F4 while the dosing screen is in front opens nothing",
         [](KeypadRig& r) {
             // Had F4 called the opener, ScreenNo would read 99; it stays 3 and the status label
             // stays empty.
             r.mainScreen.setScreenOpener(Screen::Dosing, [&r] { r.plant.ScreenNo = 99; });
             r.plant.ScreenNo = 3;
         },
         [](KeypadRig& r) { r.tap(4, 4); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.ScreenNo, 3);
             EXPECT_EQ(r.mainView.labels[kStatusLabel].text, "");
         }},
        {"key 5.8 alone: ZERO RESET",
         [](KeypadRig& r) {
             // Scale 1 is set to manual mode in the simulated plant's faults, and ZeroOffset 5
             // shows whether key 5.8 zeroed it.
             r.card.plant().faults().manualMode[1] = true;
             r.plant.scales[1].ZeroOffset = 5;
         },
         [](KeypadRig& r) { r.tap(5, 8); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.scales[1].ZeroOffset, 0);
             EXPECT_FALSE(r.confirm.isOpen());
         }},
        {"keys 3.8 + 5.8 on the main screen: the running time reset, no ZERO RESET",
         [](KeypadRig& r) {
             r.card.plant().faults().manualMode[1] = true;
             r.plant.scales[1].ZeroOffset = 5;
         },
         [](KeypadRig& r) { r.tapWith(keys::kShift, 5, 8); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.scales[1].ZeroOffset, 5);
             // With shift held, 5.8 opens the confirm dialog with purpose "60" and brings its
             // screen to the front instead of zeroing.
             EXPECT_TRUE(r.confirm.isOpen());
             EXPECT_EQ(r.confirm.view().caption, " 믹서가동시간을 초기화 하시겠습니까?");
             EXPECT_EQ(r.confirm.view().purpose, "60");
             EXPECT_EQ(r.plant.ScreenNo, kConfirmDialogScreen);
         }},
        {"keys 3.8 + 5.8 with another screen in front: neither",
         [](KeypadRig& r) {
             r.card.plant().faults().manualMode[1] = true;
             r.plant.scales[1].ZeroOffset = 5;
             r.plant.ScreenNo = 3;
         },
         [](KeypadRig& r) { r.tapWith(keys::kShift, 5, 8); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.scales[1].ZeroOffset, 5);
             EXPECT_FALSE(r.confirm.isOpen());
         }},
        {"forced completion, 1.3 held + 1.1: A' GO RESET settles the scale", forcedWeighing,
         [](KeypadRig& r) { r.tapWith(keys::kBuzzerReset, 1, 1); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.AlarmQueue, "");
             // Two checks: the scale neither resumed into Coarse nor stayed paused.
             EXPECT_NE(r.plant.scales[1].step, Step::Coarse) << "ended, not resumed";
             EXPECT_NE(r.plant.scales[1].step, Step::ForcedPause);
         }},
        {"forced completion, 1.1 alone: ALARM GO resumes feeding", forcedWeighing,
         [](KeypadRig& r) { r.tap(1, 1); },
         [](KeypadRig& r) {
             EXPECT_EQ(r.plant.AlarmQueue, "");
             EXPECT_EQ(r.plant.scales[1].step, Step::Coarse);
         }},
        {"over-weigh, 1.3 held + 1.1: only one answer, ALARM GO", overWeighed,
         [](KeypadRig& r) { r.tapWith(keys::kBuzzerReset, 1, 1); },
         [](KeypadRig& r) { EXPECT_EQ(r.plant.AlarmQueue, ""); }},
        {"1.3 alone: BZ. RESET silences the buzzer, the alarm stays", overWeighed,
         [](KeypadRig& r) { r.tap(1, 3); },
         [](KeypadRig& r) {
             // After BZ. RESET the queue still holds its alarm entry, not the empty string the
             // answers leave.
             EXPECT_EQ(r.plant.AlarmQueue, "0101010");
             EXPECT_FALSE(r.card.lamp(1, 2));
             EXPECT_TRUE(r.card.lamp(1, 5)) << "still pending";
         }},
        {"alarm keys with no alarm do nothing", {},
         [](KeypadRig& r) {
             const std::size_t mark = r.lampMark();
             r.tap(1, 1);
             EXPECT_FALSE(r.lampLitSince(mark, 1, bitOf(Lamp::KeyTaken)));
         },
         [](KeypadRig& r) { EXPECT_EQ(r.plant.AlarmQueue, ""); }},
        {"a taken key lights the acknowledge lamp for its own scan only", volumeCell,
         [](KeypadRig& r) {
             // The lamp is lit in a recorded write and still lit at the end of that scan; the next
             // scan puts it out while the key is still down.
             const std::size_t mark = r.lampMark();
             r.card.pressKey(2, 4);  // digit 0
             r.scanOnce();
             EXPECT_TRUE(r.lampLitSince(mark, 1, bitOf(Lamp::KeyTaken)));
             EXPECT_TRUE(r.card.lamp(1, bitOf(Lamp::KeyTaken))) << "lit at the end of the scan that took the key";
             r.scanOnce();
             EXPECT_FALSE(r.card.lamp(1, bitOf(Lamp::KeyTaken))) << "out again at the end of the next scan";
             r.card.releaseKey(2, 4);
         },
         [](KeypadRig& r) { EXPECT_EQ(boxText(r), "0"); }},
        {"an alarm answer keeps the acknowledge lamp lit until the next scan", overWeighed,
         [](KeypadRig& r) {
             // Key 1.3 held across one scan lights the lamp; after its release and one more scan
             // the lamp is out.
             r.card.pressKey(1, 3);
             r.scanOnce();
             EXPECT_TRUE(r.card.lamp(1, bitOf(Lamp::KeyTaken)));
             r.card.releaseKey(1, 3);
             r.scanOnce();
             EXPECT_FALSE(r.card.lamp(1, bitOf(Lamp::KeyTaken)));
         },
         [](KeypadRig& r) { EXPECT_EQ(r.plant.AlarmQueue, "0101010"); }},
    };
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(c.intent);
        // A fresh rig per case, so no key, lamp or alarm passes from one case to the next.
        KeypadRig r;
        if (c.arrange) c.arrange(r);
        c.act(r);
        c.check(r);
    }
}

// Semi-automatic mode: every batch after the first waits for "계량시작" from the
// keypad, and the aggregate discharge for "방출시작".
TEST(KeypadPass, SemiAutomaticWaitsForBothStartKeys) {
    // Batch 1 is never discharged here, so the scales start batch 2 loaded: the
    // zero check is off for this plant.
    KeypadRig r([](Plant& p) {
        // This tweak changes the plant before the rig is built.
        p.panel.Lamp[2][5] = 0;
        p.settings.Options[83] = 1;
    });
    Plant& p = r.plant;
    // Batches 1 and 2 each plan 600 kg of material 1 and 200 kg of material 11, and every scale is
    // set for two batches.
    for (int n = 1; n <= 2; ++n) {
        p.planned[n].SetKg[1] = 600;
        p.planned[n].SetKg[11] = 200;
    }
    for (int s = 1; s <= p.ScaleCount; ++s) p.scales[s].BatchTotal = 2;
    p.orders[1].SN = 25;
    p.panel.Lamp[2][1] = 1;  // planned and ready

    // Key 5.2 starts order 1 and puts out lamp 2.1.
    r.tap(5, 2);
    EXPECT_EQ(p.orders[1].Started, "1");
    EXPECT_FALSE(r.card.lamp(2, 1));
    // Up to 4000 scans of 30 ms, 120 s of plant time, for scales 1 and 5 to finish weighing.
    for (int i = 0; i < 4000 && !(p.scales[1].step == Step::Weighed && p.scales[5].step == Step::Weighed); ++i) {
        r.scanOnce();
    }
    ASSERT_EQ(p.scales[1].step, Step::Weighed);

    // The discharge of batch 1 asks for the operator's go (semi-automatic).
    p.GsPhase = 2;
    p.panel.Lamp[2][2] = 1;
    r.io.TenKeyLedOutPut(2);
    p.OperatorGo = false;
    r.tap(5, 1);
    EXPECT_TRUE(p.OperatorGo);
    EXPECT_FALSE(r.card.lamp(2, 2));

    // Batch 2 starts as the discharge hands it on, and holds for the start key.
    p.OperatorGo = false;
    // Every scale is put where the discharge would leave it, at StartBatch for batch 2 on bin 1,
    // with OperatorGo cleared.
    for (int s = 1; s <= p.ScaleCount; ++s) {
        p.scales[s].step = Step::StartBatch;
        p.scales[s].CurBatch = 2;
        p.scales[s].CurBin = 1;
    }
    // After 30 scans scale 1 still waits at SelectBin with lamp 2.1 lit; key 5.2 then lets it
    // reach Coarse within 30 more scans.
    for (int i = 0; i < 30; ++i) r.scanOnce();
    EXPECT_EQ(p.scales[1].step, Step::SelectBin) << "held for the operator";
    EXPECT_TRUE(r.card.lamp(2, 1));
    r.tap(5, 2);
    EXPECT_FALSE(r.card.lamp(2, 1));
    for (int i = 0; i < 30 && p.scales[1].step == Step::SelectBin; ++i) r.scanOnce();
    EXPECT_EQ(p.scales[1].step, Step::Coarse);
}

// Keys 3.8 + 3.5: the sequencer reset from the panel, with lamp 1.8 flashed.
TEST(KeypadPass, ShiftAndResetKeyResetTheSequencer) {
    KeypadRig r;
    r.plant.planned[1].SetKg[1] = 600;
    r.plant.scales[1].step = Step::StartBatch;
    r.plant.scales[1].CurBatch = 1;
    r.plant.scales[1].CurBin = 1;
    r.plant.OperatorGo = true;
    // Up to 20 scans for scale 1 to start feeding, so the reset below has a running scale to stop.
    for (int i = 0; i < 20 && r.plant.scales[1].step != Step::Coarse; ++i) r.scanOnce();
    ASSERT_EQ(r.plant.scales[1].step, Step::Coarse);

    const std::size_t mark = r.lampMark();
    r.tapWith(keys::kShift, 3, 5);
    // Lamp 1.8 is lit in at least one recorded write and out again by the end of the tap, which
    // only the recorded writes can show.
    EXPECT_TRUE(r.lampLitSince(mark, 1, bitOf(Lamp::MixingDone)));
    EXPECT_FALSE(r.card.lamp(1, bitOf(Lamp::MixingDone)));
    // The reset takes the scale to Idle and clears its output row on the card.
    EXPECT_EQ(r.plant.scales[1].step, Step::Idle);
    EXPECT_EQ(r.card.outputRow(r.plant.scales[1].OutRow), 0);
    EXPECT_EQ(r.mimic.gsLine.text, "CPU RESET 됨.");

    // Scale 2 is put at Weighed to show that key 3.5 without shift leaves it there.
    r.plant.scales[2].step = Step::Weighed;
    r.tap(3, 5);
    EXPECT_EQ(r.plant.scales[2].step, Step::Weighed) << "3.5 alone does nothing";
}

// A stop button held down stops its scale once: answered, the scale feeds on
// although the button is still down.
TEST(KeypadPass, AHeldStopInputStopsItsScaleOnce) {
    KeypadRig r;
    r.plant.planned[1].SetKg[1] = 1500;
    r.plant.scales[1].step = Step::StartBatch;
    r.plant.scales[1].CurBatch = 1;
    r.plant.scales[1].CurBin = 1;
    r.plant.OperatorGo = true;
    for (int i = 0; i < 20 && r.plant.scales[1].step != Step::Coarse; ++i) r.scanOnce();
    ASSERT_EQ(r.plant.scales[1].step, Step::Coarse);

    // Input offset 68 bit 1 is held on from here until the release at the end.
    r.card.setInput(68, 1, true);  // input row 5 bit 1: stop of scale 1
    r.scanOnce();
    EXPECT_EQ(r.plant.scales[1].step, Step::ForcedPause);
    // As in forcedWeighing, a scan passes before the answer key 1.1 is pressed.
    r.scanOnce();
    r.tap(1, 1);  // ALARM GO: feed on
    EXPECT_EQ(r.plant.scales[1].step, Step::Coarse);
    // Ten more scans with the button still down raise no new alarm.
    for (int i = 0; i < 10; ++i) r.scanOnce();
    EXPECT_EQ(r.plant.AlarmQueue, "") << "the button still down is not a new stop";
    r.card.releaseInput(68, 1);
}

// Keys 3.8 + F8 show and hide the mimic's diagnostic panel, unless F1 or F5 go
// down in the same scan.
TEST(KeypadPass, ShiftF8TogglesTheDiagnosticPanel) {
    KeypadRig r;
    // The first shift+F8 shows the panel.
    r.tapWith(keys::kShift, 4, 8);
    EXPECT_TRUE(r.mimicModel.layout().diagnosticPanelVisible);
    // Shift, F1 and F8 all go down before one scan, so the toggle is refused and the panel stays
    // shown.
    r.card.pressKey(3, 8);
    r.card.pressKey(4, 1);
    r.card.pressKey(4, 8);
    r.scanOnce();
    EXPECT_TRUE(r.mimicModel.layout().diagnosticPanelVisible) << "F1 in the same scan";
    r.card.releaseKey(4, 1);
    r.card.releaseKey(4, 8);
    r.card.releaseKey(3, 8);
    // All three keys come up and a scan passes first, so the next shift+F8 is a new press and
    // hides the panel.
    r.scanOnce();
    r.tapWith(keys::kShift, 4, 8);
    EXPECT_FALSE(r.mimicModel.layout().diagnosticPanelVisible);
}

}  // namespace
}  // namespace kelmar
