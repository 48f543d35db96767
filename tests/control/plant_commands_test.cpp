// The operator's plant commands on the simulated plant: the start commands and
// their lamps, the modes and their locks, the shipping link switch, the stop
// inputs, and the sequencer reset caught in the middle of a batch.
#include "control/plant_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alarm_queue.h"
#include "control/command_rig.h"

namespace kelmar {
namespace {

using testing::CommandRig;

// awaited readies an order so the start is expected; busyGsScale2 puts scale 2 in a step other
// than Idle to show the aggregate group is taken.
TEST(WeighingStartCommand, ActsOnlyWhileAwaitedAndStartsOnlyAnIdleAggregateGroup) {
    struct Case {
        const char* intent;
        bool awaited;
        Step busyGsScale2;  // Idle: the aggregate group is free
        bool starts;
    };
    const Case cases[] = {
        {"lamp off: nothing but the lamp row is written again", false, Step::Idle, false},
        {"awaited with the aggregates idle: batch 1 starts on every idle scale", true, Step::Idle, true},
        {"awaited while an aggregate scale is busy: the hold is released, nothing starts", true, Step::Weighed,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        CommandRig r;
        Plant& p = r.rig.plant;
        if (c.awaited) r.readyOrder();
        p.scales[2].step = c.busyGsScale2;
        p.scales[6].step = Step::Done;  // a C.W.A scale still finishing the last order
        p.OperatorGo = false;
        // Set only in memory, so finding it on the card afterwards shows the command writes lamp
        // row 2 whether or not it acts.
        p.panel.lamp(Lamp::AutoZero) = 1;  // changed but not yet written to the panel

        // The return value is true only when the start was awaited, even when nothing starts.
        EXPECT_EQ(r.commands.weighingStart(), c.awaited);

        EXPECT_TRUE(r.rig.card.lamp(2, bitOf(Lamp::AutoZero))) << "lamp row 2 is written in every case";
        EXPECT_FALSE(r.rig.card.lamp(2, bitOf(Lamp::WeighingStart)));
        EXPECT_EQ(p.OperatorGo, c.awaited);
        EXPECT_EQ(p.orders[1].Started, c.starts ? "1" : "");
        EXPECT_EQ(r.rig.step(1), c.starts ? Step::StartBatch : Step::Idle);
        // Scale 2 moves to StartBatch only if it was idle and the start went ahead; otherwise it
        // keeps the step it had.
        EXPECT_EQ(r.rig.step(2), c.busyGsScale2 == Step::Idle && c.starts ? Step::StartBatch : c.busyGsScale2);
        EXPECT_EQ(r.rig.step(6), Step::Done) << "a scale that is not idle keeps its state";
        if (c.starts) {
            EXPECT_EQ(p.scales[5].CurBatch, 1);
            EXPECT_EQ(p.scales[5].CurBin, 1);
        }
        if (c.awaited) {
            EXPECT_EQ(r.rig.mainScreen.commands[Command::WeighingStart].foreColour, kGrey);
        }
    }
}

// On the simulated plant the started order reaches Weighed on every scale, with bin 1 near 800 kg
// and bin 11 near 300 kg.
TEST(WeighingStartCommand, StartedOrderIsWeighedOnTheSimulatedPlant) {
    CommandRig r;
    r.readyOrder();
    ASSERT_TRUE(r.commands.weighingStart());
    ASSERT_TRUE(r.rig.runUntil([&] { return r.rig.allAtLeast(Step::Weighed); }, 120));
    EXPECT_NEAR(r.rig.plant.planned[1].ActKg[1], 800, 20);
    EXPECT_NEAR(r.rig.plant.discharged[1].ActKg[11], 300, 5) << "the C.W.A side records into the discharged batch";
}

// Without its lamp the command does nothing and leaves OperatorGo false; lit, one press releases
// the discharge and the second finds the lamp out.
TEST(DischargeStartCommand, ReleasesTheAwaitedDischargeOnce) {
    CommandRig r;
    Plant& p = r.rig.plant;
    p.OperatorGo = false;
    EXPECT_FALSE(r.commands.dischargeStart());
    EXPECT_FALSE(p.OperatorGo);

    p.panel.lamp(Lamp::DischargeStart) = 1;
    // The lit lamp is put on the card first, so seeing it off afterwards shows the command itself
    // wrote the row again.
    r.rig.io.TenKeyLedOutPut(kModeLampRow);
    r.rig.mainScreen.commands[Command::DischargeStart].foreColour = kRed;
    EXPECT_TRUE(r.commands.dischargeStart());
    EXPECT_TRUE(p.OperatorGo);
    EXPECT_FALSE(r.rig.card.lamp(2, bitOf(Lamp::DischargeStart)));
    EXPECT_EQ(r.rig.mainScreen.commands[Command::DischargeStart].foreColour, kGrey);
    EXPECT_FALSE(r.commands.dischargeStart()) << "one-shot: the lamp is out";
}

TEST(ModeCommands, ToggleTheirLampAndLabelAndContinuousWorkIsLockedByTheLinkAndTheOrderEntry) {
    CommandRig r;
    Plant& p = r.rig.plant;
    auto label = [&](Command command) { return r.rig.mainScreen.commands[command].foreColour; };

    // Automatic starts lit; each mode command flips its lamp bit, writes it to the card and
    // colours its label red when on, grey when off.
    ASSERT_EQ(p.panel.Lamp[2][bitOf(Lamp::Automatic)], 1);
    EXPECT_TRUE(r.commands.toggleAutomatic());
    EXPECT_EQ(p.panel.Lamp[2][bitOf(Lamp::Automatic)], 0);
    EXPECT_FALSE(r.rig.card.lamp(2, bitOf(Lamp::Automatic)));
    EXPECT_EQ(label(Command::Automatic), kGrey);
    EXPECT_TRUE(r.commands.toggleAutoZero());
    EXPECT_TRUE(r.rig.card.lamp(2, bitOf(Lamp::AutoZero)));
    EXPECT_EQ(label(Command::AutoZero), kRed);

    EXPECT_TRUE(r.commands.toggleContinuousWork());
    EXPECT_TRUE(r.rig.card.lamp(2, bitOf(Lamp::ContinuousWork)));
    EXPECT_EQ(label(Command::ContinuousWork), kRed);

    // The link comes on: the office is asked for its list and continuous work ends.
    r.commands.switchShippingLink();
    // Switching the link on also turns continuous work off, both lamp and label, and keeps it from
    // being toggled on while the link stays on.
    EXPECT_TRUE(p.ShippingLinkOn);
    EXPECT_EQ(r.status.onOff, "On");
    EXPECT_FALSE(r.rig.card.lamp(2, bitOf(Lamp::ContinuousWork)));
    EXPECT_EQ(label(Command::ContinuousWork), kGrey);
    EXPECT_FALSE(r.commands.toggleContinuousWork()) << "locked while the link is on";
    EXPECT_EQ(p.panel.Lamp[2][bitOf(Lamp::ContinuousWork)], 0);

    r.commands.switchShippingLink();
    EXPECT_FALSE(p.ShippingLinkOn);
    // Each switch of the link sends one message to the shipping side, in the order switched.
    EXPECT_EQ(r.shippingMessages(), (std::vector<std::string>{"R", "F"}));

    // An open order entry locks continuous work just as the link does; closing it frees the toggle
    // again.
    p.panel.Lamp[2][bitOf(Lamp::OrderEntry)] = 1;  // the manual order entry is open
    EXPECT_FALSE(r.commands.toggleContinuousWork());
    p.panel.Lamp[2][bitOf(Lamp::OrderEntry)] = 0;
    EXPECT_TRUE(r.commands.toggleContinuousWork());
}

TEST(StopInput, PausesAFeedingOrDischargingScaleWithItsAlarmAndLeavesOthers) {
    CommandRig r;
    Plant& p = r.rig.plant;
    r.readyOrder();
    ASSERT_TRUE(r.commands.weighingStart());
    ASSERT_TRUE(r.rig.runUntil([&] { return r.rig.step(1) == Step::Coarse; }, 10));

    // A stop on a feeding scale sends it to ForcedPause and appends one entry to AlarmQueue.
    EXPECT_TRUE(r.commands.scaleStopInput(1));
    EXPECT_EQ(r.rig.step(1), Step::ForcedPause);
    EXPECT_EQ(p.AlarmQueue, "0101031");

    // Scale 2 discharging: its gate shuts at once and it waits in 14.1.
    ScaleRecord& scale2 = p.scales[2];
    // Scale 2 is made to discharge by hand, with two output bits set and pushed to the card, so
    // the stop can be seen to clear its whole output row at the card and keep Discharging in
    // SavedStep.
    scale2.step = Step::Discharging;
    p.outputImage[scale2.OutRow][8] = 1;
    p.outputImage[scale2.OutRow][4] = 1;
    r.rig.io.Io192OutPut(scale2.OutRow);
    EXPECT_TRUE(r.commands.scaleStopInput(2));
    EXPECT_EQ(scale2.step, Step::ForcedDischarge);
    EXPECT_EQ(scale2.SavedStep, Step::Discharging);
    EXPECT_EQ(r.rig.card.outputRow(scale2.OutRow), 0);
    EXPECT_EQ(p.AlarmQueue, "0101031" "0200041");

    // A scale done weighing, and a scale number beyond the plant's scales, both return false and
    // add no alarm, so the count stays at 2.
    scale2.step = Step::Weighed;
    EXPECT_FALSE(r.commands.scaleStopInput(2)) << "a scale done weighing has nothing to stop";
    EXPECT_FALSE(r.commands.scaleStopInput(17));
    EXPECT_EQ(alarmCount(p.AlarmQueue), 2);
}

// The done-when case: caught with gates open, an alarm waiting and the mixer
// busy, the reset leaves every scale output off, the door commanded closed, the
// alarm list empty and both group lines reading "CPU RESET 됨.".
TEST(SequencerReset, ClearsEverySequenceOutputAndAlarmInTheMiddleOfABatch) {
    CommandRig r;
    Plant& p = r.rig.plant;
    r.readyOrder(2);
    ASSERT_TRUE(r.commands.weighingStart());
    // Two batches with scales 1 and 5 in coarse feed and a stopped scale 3 give the reset gates
    // open and an alarm shown.
    ASSERT_TRUE(r.rig.runUntil([&] { return r.rig.step(1) == Step::Coarse && r.rig.step(5) == Step::Coarse; }, 10));
    ASSERT_TRUE(r.commands.scaleStopInput(3));
    r.rig.scanOnce();
    ASSERT_EQ(p.panel.Lamp[1][5], 1) << "the alarm is shown";
    p.GsPhase = 1;
    p.mixer.LoadCycle = 4;
    p.mixer.MixerPhase = 2;
    p.mixer.AfterCycle = 1;
    p.mixer.BellTimerOn = 1;
    p.mixer.MixStart = 28000;
    p.AwaitTruck = p.NextOrderPending = p.LastBatch = true;
    p.panel.lamp(Lamp::DischargeStart) = 1;
    p.outputImage[15][1] = 1;  // truck call
    p.outputImage[16][3] = 1;  // loading permission
    p.outputImage[16][6] = 1;  // door open
    // Each outputImage index n shows on the card as 1 << (n - 1): indexes 3, 6 and 8 on row 16 are
    // 4, 32 and 128, and index 1 on row 15 is 1; clearing index 8 here lets the checks after the
    // reset show that the reset sets it.
    p.outputImage[16][8] = 0;
    for (int row : {15, 16}) r.rig.io.Io192OutPut(row);
    p.discharged[1].ActKg[3] = 400;
    r.rig.mimic.timeGrid.resize(3, 3);

    r.commands.sequencerReset();

    // For each scale the reset must leave both step and saved step Idle, every output off at the
    // card and the mimic showing no feed.
    for (int s = 1; s <= p.ScaleCount; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(r.rig.step(s), Step::Idle);
        EXPECT_EQ(p.scales[s].SavedStep, Step::Idle);
        EXPECT_EQ(r.rig.card.outputRow(p.scales[s].OutRow), 0) << "every scale output is off at the card";
        EXPECT_FALSE(r.rig.mimic.scales[s].feeding);
    }
    EXPECT_EQ(r.rig.card.outputRow(15) & 1, 0) << "no truck call";
    EXPECT_EQ(r.rig.card.outputRow(16) & (4 | 32 | 128), 128) << "door commanded closed, no loading";
    EXPECT_EQ(p.AlarmQueue, "");
    EXPECT_FALSE(r.rig.card.lamp(1, 5));
    EXPECT_FALSE(r.rig.card.lamp(2, bitOf(Lamp::WeighingStart)));
    EXPECT_FALSE(r.rig.card.lamp(2, bitOf(Lamp::DischargeStart)));
    EXPECT_EQ(r.rig.mimic.gsLine.text, "CPU RESET 됨.");
    EXPECT_EQ(r.rig.mimic.cwaLine.text, "CPU RESET 됨.");
    EXPECT_EQ(r.rig.mimic.mixerLine.text, "믹서 공");
    EXPECT_EQ(r.rig.mainScreen.labels[kMainMixerLabel].text, "믹서 공");
    EXPECT_EQ(r.rig.mimic.timeGrid.at(1, 2), "  0.0");
    EXPECT_EQ(r.rig.mimic.batchSummary.at(1, 1), "  회");
    EXPECT_EQ(r.rig.mimic.scales[6].setValue.text, "0.0") << "the water scale shows one decimal";
    EXPECT_EQ(r.rig.mimic.scales[5].materialName.text, "C");
    EXPECT_EQ(r.rig.mainScreen.commands[Command::AlarmGo].foreColour, kGrey);
    EXPECT_EQ(p.orders[1].Started, "");
    EXPECT_EQ(p.GsPhase, 0);
    EXPECT_EQ(p.mixer.LoadCycle + p.mixer.MixerPhase + p.mixer.AfterCycle + p.mixer.BellTimerOn, 0);
    // The reset zeroes the mixer's sequence counters but keeps MixStart.
    EXPECT_EQ(p.mixer.MixStart, 28000) << "the running-time stamp follows the motor, not a sequence";
    EXPECT_FALSE(p.AwaitTruck || p.NextOrderPending || p.LastBatch || p.OperatorGo || p.FirstCwaStart);
    // The planned and discharged batch records are cleared along with the sequence.
    EXPECT_EQ(p.planned[1].SetKg[1], 0);
    EXPECT_EQ(p.planned[1].CwaGo, 0);
    EXPECT_EQ(p.planned[2].SetKg[11], 0);
    EXPECT_EQ(p.discharged[1].ActKg[3], 0);

    // Nothing moves afterwards: the plant waits for a new start.
    const double weight1 = r.rig.weight(1);
    // Three seconds on, nothing has restarted: scale 1 stays Idle with no outputs, and its weight
    // moves by at most 30 kg.
    r.rig.runFor(3);
    EXPECT_EQ(r.rig.step(1), Step::Idle);
    EXPECT_EQ(r.rig.card.outputRow(p.scales[1].OutRow), 0);
    EXPECT_NEAR(r.rig.weight(1), weight1, 30) << "only what was in flight still lands";
    EXPECT_EQ(p.AlarmQueue, "");
}

}  // namespace
}  // namespace kelmar
