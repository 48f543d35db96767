// What holds a weighing scale and what lets it go: the forced completion with
// its two answers, over- and under-weigh alarms, their clearing by themselves
// (option 84) and the extra settle before the actual is recorded again.
#include <gtest/gtest.h>

#include <string>

#include "core/alarm_queue.h"
#include "control/control_rig.h"
#include "control/weighing_sequencer.h"

namespace kelmar {
namespace {

using testing::ControlRig;

// These are the output bits of a scale row as used in the sequencer tests, with the fine output
// written as 16 below. Together, 1 | 8 | 32 | 64 = 105 is the byte of a scale coarse feeding from
// gate 1.
constexpr int kGate1 = 1, kBusy = 8, kCoarse = 32, kFeedGate = 64;

// Scale 1 is forced to complete while about 300 of its 1000 kg are in. A' GO RESET, or ALARM GO
// with option 85, goes to FinalCheck with every output off, so the short load ends UnderWeighed.
// ALARM GO without option 85 restores the saved step and output byte and finishes near the target.
TEST(ForcedCompletion, EachAnswerEndsOrResumesTheBin) {
    enum class Answer { AGoReset, AlarmGo };
    struct Case {
        const char* intent;
        Answer answer;
        int option85;
        Step resumedAt;
        int bitsAfterAnswer;
        Step endsAt;
    };
    const Case cases[] = {
        {"A' GO RESET settles and checks what is on the scale: under-weigh", Answer::AGoReset, 0, Step::FinalCheck, 0,
         Step::UnderWeighed},
        {"ALARM GO with option 85 does the same", Answer::AlarmGo, 1, Step::FinalCheck, 0, Step::UnderWeighed},
        {"ALARM GO resumes coarse feed with its outputs", Answer::AlarmGo, 0, Step::Coarse,
         kGate1 | kBusy | kCoarse | kFeedGate, Step::Weighed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig([&](Plant& p) { p.settings.Options[85] = c.option85; });
        rig.setPoint(1, 1000);
        rig.startWeighing();
        // Waiting past 300 kg ensures that a forced stop leaves the bin clearly short of its 1000
        // kg.
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Coarse && rig.weight(1) > 300; }, 30));

        // forceComplete refuses a scale that is not feeding and one already in ForcedPause. On
        // success it saves the step and output byte, then clears the row both in memory and on the
        // card.
        EXPECT_FALSE(rig.sequencer.forceComplete(2)) << "scale 2 is not feeding";
        ASSERT_TRUE(rig.sequencer.forceComplete(1));
        const ScaleRecord& scale = rig.plant.scales[1];
        EXPECT_EQ(scale.step, Step::ForcedPause);
        EXPECT_EQ(scale.SavedStep, Step::Coarse);
        EXPECT_EQ(rowByte(scale.SavedOutputs), kGate1 | kBusy | kCoarse | kFeedGate);
        EXPECT_EQ(rig.outputByte(1), 0);
        EXPECT_EQ(rig.card.outputRow(scale.OutRow), 0) << "the gate is shut at once";
        EXPECT_EQ(rig.plant.AlarmQueue, "0101031");
        EXPECT_FALSE(rig.sequencer.forceComplete(1)) << "already paused";

        // One second of scans with no answer shows that the pause does not time out by itself.
        rig.runFor(1);
        EXPECT_EQ(scale.step, Step::ForcedPause) << "nothing moves until the answer";
        EXPECT_EQ(rig.mimic.alarmMessage.text, "SCale1번의 G1 계량중에 강제완료");
        EXPECT_EQ(rig.mainScreen.commands[Command::AGoReset].foreColour, kRed);
        EXPECT_FALSE(rig.mimic.scales[1].feeding);

        if (c.answer == Answer::AGoReset) {
            rig.alarms.aGoReset();
        } else {
            rig.alarms.alarmGo();
        }
        EXPECT_EQ(scale.step, c.resumedAt);
        EXPECT_EQ(rig.outputByte(1), c.bitsAfterAnswer);
        EXPECT_EQ(rig.plant.AlarmQueue, "");
        EXPECT_EQ(rig.mainScreen.commands[Command::AGoReset].foreColour, kGrey);

        ASSERT_TRUE(rig.runUntil([&] { return scale.step == c.endsAt; }, 60));
        if (c.endsAt == Step::UnderWeighed) {
            EXPECT_EQ(rig.plant.AlarmQueue, "0101021") << "the settled weight fails its check for the same bin";
        } else {
            // The 20 kg allowance around 1000 covers material in flight after coarse feed resumes.
            EXPECT_NEAR(rig.plant.planned[1].ActKg[1], 1000, 20);
        }
    }
}

// A 200 kg free fall stops the gate 200 kg short; the 100-odd kg in flight leave
// the bin under-weighed. No free fall and no fine amount let the in-flight
// material over-weigh it.
void underWeigh(Plant& p, int bin) {
    // With Mige 0 there is no fine amount, so Nak alone sets the cut-off: 200 kg of free fall
    // stops an 800 kg target at 600.
    p.dosingSteps[1].Mige[bin] = 0;
    p.dosingSteps[1].Nak[bin] = 200;
}
void overWeigh(Plant& p, int bin) {
    p.dosingSteps[1].Mige[bin] = 0;
    p.dosingSteps[1].Nak[bin] = 0;
}

// Bin 1 on scale 1 over-weighs and bin 2 on scale 2 under-weighs, while bins 6 and 7 on scales 3
// and 4 weigh normally. Both held scales keep their state for 5 s with nothing recorded. Over
// drops busy but keeps the fine bit, and under keeps busy.
TEST(WeighAlarms, OverAndUnderWeighHoldOnlyTheirOwnScale) {
    ControlRig rig([](Plant& p) {
        overWeigh(p, 1);
        underWeigh(p, 2);
    });
    for (int bin : {1, 2, 6, 7}) rig.setPoint(bin, 800);
    rig.startWeighing();
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(3) == Step::Weighed && rig.step(4) == Step::Weighed; }, 60));
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::OverWeighed && rig.step(2) == Step::UnderWeighed; }, 30));

    rig.runFor(5);
    EXPECT_EQ(rig.step(1), Step::OverWeighed);
    EXPECT_EQ(rig.step(2), Step::UnderWeighed);
    EXPECT_EQ(rig.outputByte(1), kGate1 | 16) << "over: busy off, fine output on";
    EXPECT_EQ(rig.outputByte(2), kGate1 | kBusy) << "under: busy on, fine output off";
    EXPECT_EQ(rig.mimic.scales[1].toleranceMarker.backColour, kYellow);
    EXPECT_EQ(rig.mimic.scales[2].toleranceMarker.backColour, kBlue);
    EXPECT_EQ(rig.plant.scales[1].Activity, 2);
    EXPECT_FLOAT_EQ(rig.plant.planned[1].ActKg[1], 0) << "nothing recorded while the alarm waits";

    // Whatever order they were raised in, each answer releases only the scale shown.
    for (int answered = 0; answered < 2; ++answered) {
        // The scale answered is taken from the alarm at the front of the queue, not assumed,
        // because either alarm may have been raised first.
        const int shown = alarmAt(rig.plant.AlarmQueue, 1)->source;
        const int other = shown == 1 ? 2 : 1;
        const Step otherState = rig.step(other);
        rig.alarms.alarmGo();
        rig.scanOnce();
        EXPECT_EQ(rig.step(shown), Step::SelectBin) << "scale " << shown << " goes on";
        // On the second answer the other scale is the one released first, which has had 0.1 s to
        // finish its only bin and reach Weighed.
        EXPECT_EQ(rig.step(other), answered == 0 ? otherState : Step::Weighed);
        EXPECT_GT(rig.plant.planned[1].ActKg[shown], 0) << "recorded as weighed";
        EXPECT_FALSE(rig.mimic.scales[shown].toleranceMarker.visible);
        rig.runFor(0.1);
    }
}

// After scale 1 under-weighs, a test weight brings the reading to 800. With option 84 the next
// scan clears the alarm, records about 800 and turns busy and fine off. The lamp and ALARM GO stay
// red while an unknown-design alarm is still queued. Timers[20] adds a settle that records the
// actual again, and without option 84 the alarm stays.
TEST(WeighAlarms, Option84LetsTheAlarmClearWhenTheWeightComesBack) {
    struct Case {
        const char* intent;
        int option84;
        bool unknownDesignInFront;
        float extraSettleS;
    };
    const Case cases[] = {
        {"option 84: the alarm goes and the lamps with it", 1, false, 0},
        {"option 84 behind another alarm: the lamps stay for the other", 1, true, 0},
        {"option 84 with an extra settle before the actual is recorded again", 1, false, 3},
        {"no option 84: the alarm waits for the operator", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig([&](Plant& p) {
            underWeigh(p, 1);
            p.settings.Options[84] = c.option84;
            p.settings.Timers[20] = c.extraSettleS;
        });
        rig.setPoint(1, 800);
        rig.startWeighing();
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::UnderWeighed; }, 60));
        if (c.unknownDesignInFront) raiseAlarm(rig.plant.AlarmQueue, AlarmEntry{kAlarmUnknownDesign, 0, 0, true});
        rig.scanOnce();
        EXPECT_EQ(rig.plant.panel.Lamp[1][5], 1);

        // Somebody tops the hopper up by hand: test weights bring it to the target.
        const double hungKg = 800 - rig.weight(1);
        rig.card.plant().setTestWeightKg(1, hungKg);
        rig.scanOnce();
        if (c.option84 == 0) {
            rig.runFor(2);
            EXPECT_EQ(rig.step(1), Step::UnderWeighed);
            EXPECT_TRUE(alarmPending(rig.plant.AlarmQueue, 1, 1, kAlarmUnderWeigh));
            continue;
        }
        EXPECT_FALSE(alarmPending(rig.plant.AlarmQueue, 1, 1, kAlarmUnderWeigh));
        EXPECT_EQ(rig.outputByte(1) & (kBusy | 16), 0) << "busy and fine outputs off";
        EXPECT_EQ(rig.plant.panel.Lamp[1][5], c.unknownDesignInFront ? 1 : 0);
        EXPECT_EQ(rig.mainScreen.commands[Command::AlarmGo].foreColour, c.unknownDesignInFront ? kRed : kGrey);
        const float firstRecord = rig.plant.planned[1].ActKg[1];
        EXPECT_NEAR(firstRecord, 800, 2);
        if (c.extraSettleS > 0) {
            EXPECT_EQ(rig.step(1), Step::ExtraSettle);
            // A further 5 kg during the settle shows that the second record reads the scale at the
            // end of the settle and does not reuse the first value.
            rig.card.plant().setTestWeightKg(1, hungKg + 5);
            // With a 3 s settle, at 2.9 s the scale is still in ExtraSettle; 0.2 s more passes 3.1
            // s, beyond the timer, and the 805 kg is recorded.
            rig.runFor(c.extraSettleS - 0.1);
            EXPECT_EQ(rig.step(1), Step::ExtraSettle);
            rig.runFor(0.2);
            EXPECT_NEAR(rig.plant.planned[1].ActKg[1], 805, 2) << "recorded again after the settle";
        }
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Weighed; }, 1));
    }
}

}  // namespace
}  // namespace kelmar
