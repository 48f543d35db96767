// How a scale starts its bins: the group start permission, the semi-automatic
// hold of later batches, and the manual-mode and zero checks.
#include <gtest/gtest.h>

#include <string>

#include "core/alarm_queue.h"
#include "control/control_rig.h"
#include "control/weighing_sequencer.h"

namespace kelmar {
namespace {

using testing::ControlRig;

TEST(WeighingStart, CwaWaitsForTheGsStartOfTheSameBatchWhichStampsAndAnnouncesIt) {
    ControlRig rig;
    rig.plant.ShippingLinkOn = true;
    rig.clock.set(DateTime{2026, 12, 12, 9, 41, 7, 0});
    rig.setPoint(1, 800);   // G1 on scale 1
    rig.setPoint(11, 300);  // C1 on scale 5
    rig.plant.scales[1].ModeAlarm = 0;
    // Scale 1 is switched to manual, so the G.S group cannot start yet.
    rig.card.plant().faults().manualMode[1] = true;
    rig.startWeighing();
    rig.runFor(1);
    EXPECT_EQ(rig.step(5), Step::StartBatch) << "no C.W.A charge before the aggregates of its batch";
    EXPECT_EQ(rig.plant.planned[1].CwaGo, 0);
    EXPECT_EQ(rig.step(1), Step::SelectBin);

    rig.card.plant().faults().manualMode[1] = false;
    rig.scanOnce();
    rig.alarms.alarmGo();  // the manual-mode alarm raised meanwhile
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(5) == Step::Coarse; }, 2));
    EXPECT_EQ(rig.plant.planned[1].CwaGo, 1);
    EXPECT_EQ(rig.plant.GsPhase, 1);
    EXPECT_EQ(rig.mimic.gsLine.text, "G.S [1] 계량중");
    EXPECT_EQ(rig.mimic.cwaLine.text, "C.W.A [1] 계량중");
    EXPECT_EQ(rig.mimic.batchNumber.text, "1");
    EXPECT_EQ(rig.mimic.batchCounter.text, "1 회");
    EXPECT_TRUE(rig.sequencer.groups().gs.weighing);
    EXPECT_TRUE(rig.sequencer.groups().cwa.weighing);
    EXPECT_TRUE(rig.plant.FirstCwaStart);
    const std::string stamp = rig.plant.planned[1].TimeTexts[1];
    EXPECT_EQ(stamp.substr(0, 4), "0941");
    for (const std::string& text : rig.plant.planned[1].TimeTexts) EXPECT_EQ(text, stamp);

    // The shipping office hears "B" once, when the first C.W.A scale of the batch starts.
    rig.runFor(0.3);
    int frames = 0;
    for (const auto& sent : rig.output.sent) frames += sent.kind == OutKind::ShippingFrame && sent.text == "B";
    EXPECT_EQ(frames, 1);
}

TEST(WeighingStart, SemiAutomaticModeHoldsEveryLaterBatchForTheOperatorsStart) {
    ControlRig rig;
    rig.plant.panel.Lamp[2][5] = 0;  // semi-automatic
    rig.plant.OperatorGo = false;
    rig.setPoint(1, 500, 2);
    rig.setPoint(11, 200, 2);
    for (int s = 1; s <= rig.plant.ScaleCount; ++s) {
        rig.plant.scales[s].step = Step::StartBatch;
        rig.plant.scales[s].CurBatch = 2;
        rig.plant.scales[s].CurBin = 1;
    }
    rig.runFor(1);
    EXPECT_EQ(rig.step(1), Step::SelectBin);
    EXPECT_EQ(rig.outputByte(1), 0) << "a waiting scale keeps its outputs off";
    EXPECT_EQ(rig.plant.panel.Lamp[2][1], 1);
    EXPECT_EQ(rig.card.lamp(2, 1), true) << "the start lamp reaches the panel";
    EXPECT_EQ(rig.mainScreen.commands[Command::WeighingStart].foreColour, kRed);
    EXPECT_EQ(rig.step(5), Step::StartBatch);

    // The weighing start: the lamp goes out and the operator's go is given.
    rig.plant.panel.Lamp[2][1] = 0;
    rig.plant.OperatorGo = true;
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Coarse && rig.step(5) == Step::Coarse; }, 1));
}

TEST(WeighingStart, TheAwaitedStartLampHoldsGsScalesAndHeldStarts) {
    ControlRig rig;
    rig.plant.panel.Lamp[2][1] = 1;  // the next order waits for "계량시작", even in automatic mode
    rig.setPoint(1, 500);
    rig.setPoint(2, 500);
    rig.startWeighing();
    rig.plant.scales[2].step = Step::HeldStart;
    rig.runFor(1);
    EXPECT_EQ(rig.step(1), Step::SelectBin);
    EXPECT_EQ(rig.outputByte(1), 0);
    EXPECT_EQ(rig.step(2), Step::HeldStart);
    EXPECT_EQ(rig.plant.scales[2].Activity, 0);

    rig.plant.panel.Lamp[2][1] = 0;
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Coarse && rig.step(2) == Step::Coarse; }, 1));
}

TEST(WeighingStart, ManualModeAndZeroChecksRaiseTheirAlarmOnceAndWait) {
    struct Case {
        const char* intent;
        bool manual;
        double hungKg;  // on the scale before the start; the zero range of scale 1 is 90 kg
        int noZeroCheck;
        const char* key;  // the alarm that waits, empty for none
    };
    const Case cases[] = {
        {"switch in manual", true, 0, 0, "010000"},
        {"scale not at zero", false, 200, 0, "010007"},
        {"zero check switched off", false, 200, 1, ""},
        {"within the zero range", false, 60, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig([&](Plant& p) { p.settings.Options[83] = c.noZeroCheck; });
        rig.card.plant().faults().manualMode[1] = c.manual;
        rig.card.plant().setTestWeightKg(1, c.hungKg);
        rig.setPoint(1, 800);
        rig.startWeighing();
        rig.runFor(1);
        if (std::string(c.key).empty()) {
            EXPECT_EQ(rig.step(1), Step::Coarse);
            EXPECT_EQ(rig.plant.AlarmQueue, "");
            continue;
        }
        EXPECT_EQ(rig.step(1), Step::SelectBin);
        EXPECT_EQ(rig.plant.AlarmQueue, std::string(c.key) + "1") << "raised once";
        EXPECT_EQ(rig.outputByte(1), 0);
        EXPECT_EQ(rig.step(2), Step::Weighed) << "scale 2 has nothing to weigh and is not held";

        // "ALARM GO": the scale starts anyway and the alarm does not come back for this start.
        rig.alarms.alarmGo();
        rig.runFor(0.3);
        EXPECT_EQ(rig.step(1), Step::Coarse);
        EXPECT_EQ(rig.plant.AlarmQueue, "");
        EXPECT_EQ(rig.plant.scales[1].ModeAlarm, 0);
        EXPECT_EQ(rig.plant.scales[1].ZeroAlarm, 0);
    }
}

}  // namespace
}  // namespace kelmar
