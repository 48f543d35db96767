// What holds the discharge and the mixer and what lets them go: the belt, mixer
// and truck alarms, the operator's two start commands in semi-automatic mode,
// and the end of an order while the aggregate group is still busy.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/alarm_queue.h"
#include "control/discharge_rig.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

// Input offset passed to the simulated card's setInput and releaseInput together with a bit of In;
// here it carries the driver's bell.
constexpr int kPlantInputOffset = 67;  // input row 4

// Stores the typical design with 40 s mixing and 2.5 m³ per batch, then queues the order in `row`.
// Only row 1 is planned and started; an order put in another row just waits behind the head, which
// the end-of-order test uses by queueing row 2 before row 1.
void startOrder(DischargeRig& rig, float m3, int row = 1, float truck = 1234) {
    rig.storeDesign(2524, "25-24-150", 40, 2.5);
    rig.queueOrder(row, 2524, "25-24-150", m3, truck);
    if (row != 1) return;
    ASSERT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
    rig.pressWeighingStart();
}

// True when every scale of the G.S group, 1 to GsScaleCount, is in `state`.
bool gsAll(const DischargeRig& rig, Step state) {
    for (int s = 1; s <= rig.plant.GsScaleCount; ++s) {
        if (rig.step(s) != state) return false;
    }
    return true;
}

// Each case arranges a simulator fault before the order, waits for its alarm at the point it
// holds, shows the hold outlasts a premature answer, heals the cause and then expects the sequence
// to be released and the batch to reach the truck.
TEST(PlantAlarms, BeltMixerAndTruckAlarmsHoldTheirSequenceUntilCleared) {
    struct Case {
        const char* intent;
        int source;
        std::function<void(DischargeRig&)> arrange;     // before the order starts
        std::function<bool(DischargeRig&)> raisedWhen;  // the sequence has reached the point the alarm holds
        std::function<bool(DischargeRig&)> held;        // what stays put while the alarm waits
        std::function<void(DischargeRig&)> heal;
        std::function<bool(DischargeRig&)> released;
    };
    const Case cases[] = {
        {"a stopped belt holds the G.S discharge", kAlarmBeltStopped,
         [](DischargeRig& rig) { rig.card.plant().faults().beltStopped = true; },
         [](DischargeRig& rig) { return gsAll(rig, Step::Weighed); },
         [](DischargeRig& rig) { return gsAll(rig, Step::Weighed); },
         [](DischargeRig& rig) { rig.card.plant().faults().beltStopped = false; },
         [](DischargeRig& rig) { return !gsAll(rig, Step::Weighed); }},
        {"a stopped mixer holds the loading", kAlarmMixerStopped,
         [](DischargeRig& rig) { rig.card.plant().faults().mixerStopped = true; },
         [](DischargeRig& rig) { return rig.plant.mixer.LoadCycle == 2; },
         [](DischargeRig& rig) {
             // The cycle must stay at 2 with the loading permission output off.
             return rig.plant.mixer.LoadCycle == 2 && rig.plant.out(Out::LoadingPermit) == 0;
         },
         [](DischargeRig& rig) { rig.card.plant().faults().mixerStopped = false; },
         [](DischargeRig& rig) { return rig.plant.mixer.LoadCycle == 3; }},
        {"no truck holds the mixer door", kAlarmShippingBell,
         [](DischargeRig& rig) {
             // The truck of the order before was called and its driver has not rung.
             rig.card.plant().faults().truckNeverRings = true;
             // Marks a truck as already called, so the driver's bell is awaited before this
             // batch's door may open, and the simulator never rings it.
             rig.plant.AwaitTruck = true;
         },
         [](DischargeRig& rig) { return rig.plant.mixer.MixerPhase == 2; },
         [](DischargeRig& rig) {
             // The mixer stays at phase 2 with its door output off.
             return rig.plant.mixer.MixerPhase == 2 && rig.plant.out(Out::DoorOpen) == 0;
         },
         [](DischargeRig& rig) { rig.card.setInput(kPlantInputOffset, bitOf(In::DriverBell), true); },
         [](DischargeRig& rig) { return rig.plant.mixer.MixerPhase >= 3; }},
    };
    // A fresh rig per case, so no fault, alarm or queued order carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig;
        c.arrange(rig);
        startOrder(rig, 2.5F);
        // Both conditions must hold in the same scan, and the queue must then hold exactly this
        // one alarm's text.
        ASSERT_TRUE(rig.runUntil([&] { return c.raisedWhen(rig) && !rig.plant.AlarmQueue.empty(); }, 400));
        const AlarmEntry expected{c.source, 0, 0, true};
        EXPECT_EQ(rig.plant.AlarmQueue, expected.text());

        // Ten more seconds show the hold is not a passing state.
        rig.runFor(10);
        EXPECT_TRUE(c.held(rig)) << "held while the cause lasts";
        rig.commands.alarmGo();
        EXPECT_EQ(rig.plant.AlarmQueue, expected.text()) << "the answer does not take it while the cause lasts";

        c.heal(rig);
        // Belt and mixer alarms need an answer after the cause is gone; the shipping-bell case is
        // released by the bell input alone, with no answer given.
        if (c.source != kAlarmShippingBell) {
            rig.runFor(5);
            EXPECT_TRUE(c.held(rig)) << "still held until the alarm is answered";
            rig.commands.alarmGo();
        }
        EXPECT_TRUE(rig.runUntil([&] { return c.released(rig); }, 10));
        EXPECT_EQ(rig.plant.AlarmQueue, "");
        // The bell also ends the wait for the truck.
        if (c.source == kAlarmShippingBell) {
            EXPECT_FALSE(rig.plant.AwaitTruck);
        }
        // The other cases never set the bell; releasing it returns the input to the simulator.
        rig.card.releaseInput(kPlantInputOffset, bitOf(In::DriverBell));
        // Day serial 1 with the mixer back at phase 0 means the first batch was stored and
        // discharged.
        EXPECT_TRUE(rig.runUntil([&] { return rig.plant.DaySerial == 1 && rig.plant.mixer.MixerPhase == 0; }, 300))
            << "the batch goes on to the truck";
    }
}

TEST(SemiAutomatic, EachBatchWaitsForTheWeighingStartAndTheDischargeStart) {
    // With the automatic lamp off the plant runs semi-automatically. The 5 m³ order at 2.5 m³ per
    // batch gives two batches.
    DischargeRig rig([](Plant& p) { p.panel.lamp(Lamp::Automatic) = 0; });
    startOrder(rig, 5.0F);
    
    for (int batch = 1; batch <= 2; ++batch) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        // Batch 1 was started by startOrder; batch 2 needs its own weighing start.
        if (batch == 2) {
            // The next batch waits at its first bin for the weighing start.
            ASSERT_TRUE(rig.runUntil([&] { return rig.plant.panel.lamp(Lamp::WeighingStart) == 1; }, 120));
            // Ten seconds later scale 1 is still at its first bin with every output bit off.
            rig.runFor(10);
            EXPECT_EQ(rig.step(1), Step::SelectBin);
            EXPECT_EQ(rig.outputByte(1), 0) << "no gate opens";
            EXPECT_EQ(rig.mainScreen.commands[Command::WeighingStart].foreColour, kRed);
            rig.pressWeighingStart();
        }
        // Every batch, including the first, waits for the discharge start once the G.S group has
        // weighed.
        ASSERT_TRUE(rig.runUntil([&] { return rig.plant.panel.lamp(Lamp::DischargeStart) == 1; }, 120));
        EXPECT_EQ(rig.mainScreen.commands[Command::DischargeStart].foreColour, kRed);
        EXPECT_EQ(rig.plant.GsPhase, 2);
        // The group line names the batch number between the brackets.
        EXPECT_EQ(rig.mimic.gsLine.text, "G.S [" + std::to_string(batch) + "] 방출가능");
        rig.runFor(10);
        EXPECT_TRUE(gsAll(rig, Step::Weighed)) << "nothing is discharged before the discharge start";
        rig.pressDischargeStart();
        // One scan after the press is enough for the G.S scales to leave Weighed and for the phase
        // to move from 2 to 3.
        rig.scanOnce();
        EXPECT_FALSE(gsAll(rig, Step::Weighed));
        EXPECT_EQ(rig.plant.GsPhase, 3);
        EXPECT_EQ(rig.mainScreen.commands[Command::DischargeStart].foreColour, kGrey);
    }
    // Both batches stored: day serial 2.
    EXPECT_TRUE(rig.runUntil([&] { return rig.plant.DaySerial == 2; }, 300));
}

TEST(EndOfOrder, TheNextOrderWaitsUntilTheG_SGroupIsAtRest) {
    DischargeRig rig([](Plant& p) {
        // 40 s on each of the four aggregate scales keeps the G.S group busy after the C.W.A group
        // has finished.
        for (int s = 1; s <= 4; ++s) p.scales[s].DAnTm = 40;  // the aggregate scales settle long after discharging
    });
    // Order 5678 waits in row 2 while order 1234 is planned and started.
    startOrder(rig, 2.5F, 2, 5678);
    startOrder(rig, 2.5F);
    ASSERT_TRUE(rig.runUntil([&] { return rig.plant.NextOrderPending; }, 300));
    EXPECT_TRUE(rig.plant.LastBatch);
    int busy = 0;
    // Counts the G.S scales not yet back at Idle.
    for (int s = 1; s <= rig.plant.GsScaleCount; ++s) busy += rig.step(s) != Step::Idle;
    EXPECT_GT(busy, 0) << "the C.W.A group ended the order while the G.S group still discharges";
    EXPECT_EQ(rig.plant.orders[1].CarNo, 1234) << "the finished order stays at the head meanwhile";

    // Five more seconds: the head order still does not move while any G.S scale is busy.
    rig.runFor(5);
    EXPECT_EQ(rig.plant.orders[1].CarNo, 1234);
    // Once the G.S group is idle, the pending flag clears, order 5678 moves to the head and its
    // weighing start is lit.
    ASSERT_TRUE(rig.runUntil([&] { return gsAll(rig, Step::Idle); }, 120));
    EXPECT_FALSE(rig.plant.NextOrderPending);
    EXPECT_EQ(rig.plant.orders[1].CarNo, 5678) << "taken up once the G.S group came to rest";
    EXPECT_EQ(rig.plant.panel.lamp(Lamp::WeighingStart), 1);
    EXPECT_EQ(rig.mimic.gsLine.text, "G.S 계량가능");
}

TEST(EndOfOrder, WithTheLinkOnTheOfficeHearsOfEveryBatchAndTheEndOfTheOrder) {
    DischargeRig rig([](Plant& p) { p.ShippingLinkOn = true; });
    startOrder(rig, 5.0F);
    // SN 0 in the head row means the queue has been emptied; one more second lets the last frame
    // reach the output.
    ASSERT_TRUE(rig.runUntil([&] { return rig.plant.orders[1].SN == 0; }, 600));
    rig.runFor(1);
    std::string frames;
    for (const MemoryOutputSink::Sent& sent : rig.output.sent) {
        if (sent.kind == OutKind::ShippingFrame) frames += sent.text;
    }
    // One B per batch of the two-batch order, then N.
    EXPECT_EQ(frames, "BBN") << "a C.W.A start per batch, then the order's end";
    // When the grid has one row or none, the empty string is compared and the check passes.
    EXPECT_EQ(rig.mimic.orderGrid.rows > 1 ? rig.mimic.orderGrid.at(1, 0) : std::string(), "");
    EXPECT_EQ(rig.plant.panel.lamp(Lamp::WeighingStart), 0) << "nothing is planned until the next list";
    EXPECT_EQ(rig.mimic.gsLine.text, "G.S 계량대기");
    // The emptied queue does not stop the order's batches from reaching the truck.
    EXPECT_TRUE(rig.runUntil([&] { return rig.plant.DaySerial == 2 && rig.plant.mixer.MixerPhase == 0; }, 300));
}

TEST(MixerRunningTime, AddsUpWhileTheMotorRunsAndShowsWhyItStopped) {
    DischargeRig rig;
    // With no order running, 95.5 s of scans give 95 whole seconds, shown as minutes 01 and
    // seconds 35.
    rig.runFor(95.5);
    EXPECT_EQ(rig.mainScreen.mixerRunTime[1].text, "01");
    EXPECT_EQ(rig.mainScreen.mixerRunTime[2].text, "35");
    EXPECT_EQ(rig.plant.out(Out::MixerReadyLamp), 1) << "the ready lamp follows its input";
    rig.card.plant().faults().mixerStopped = true;
    rig.runFor(1);
    EXPECT_EQ(rig.mainScreen.labels[kMainMixerLabel].text, "믹서 중지");
    // The stop freezes the count at 95 and clears the mix start.
    EXPECT_EQ(rig.plant.MixerRunSeconds, 95);
    EXPECT_EQ(rig.plant.mixer.MixStart, 0);
    EXPECT_EQ(rig.plant.out(Out::MixerReadyLamp), 0);
    rig.card.plant().faults().mixerStopped = false;
    // After the restart the display reads 01:45, i.e. 105 s; the time the motor was stopped adds
    // nothing.
    rig.runFor(10.5);
    EXPECT_EQ(rig.mainScreen.labels[kMainMixerLabel].text, "믹서 닫힘") << "started with its door shut";
    EXPECT_EQ(rig.mainScreen.mixerRunTime[1].text, "01");
    EXPECT_EQ(rig.mainScreen.mixerRunTime[2].text, "45");
}

}  // namespace
}  // namespace kelmar

namespace kelmar {
namespace {

TEST(SequencerReset, StopsTheMixerSequencesAndTheNextOrderRunsFromTheStart) {
    DischargeRig rig;
    Plant& plant = rig.plant;
    startOrder(rig, 2.5F);
    // The batch mixes while its C.W.A loading time still runs; an alarm waits.
    ASSERT_TRUE(rig.runUntil([&] { return plant.mixer.MixerPhase == 1 && plant.scales[8].step == Step::Idle; }, 300));
    ASSERT_EQ(plant.mixer.LoadCycle, 4);
    raiseAlarm(plant.AlarmQueue, AlarmEntry{kAlarmBeltStopped, 0, 0, true});

    rig.commands.sequencerReset();
    // One scan after the reset, every scale's output row on the card is zero.
    rig.scanOnce();
    for (int s = 1; s <= plant.ScaleCount; ++s) EXPECT_EQ(rig.card.outputRow(plant.scales[s].OutRow), 0);
    // Of the three mixer-row bits kept by 0xA4, only 0x80 may be set.
    EXPECT_EQ(rig.card.outputRow(kMixerRow) & 0xA4, 0x80) << "door commanded closed, no loading permission";
    EXPECT_EQ(plant.AlarmQueue, "");
    EXPECT_EQ(rig.mimic.gsLine.text, kResetGroupLine);
    EXPECT_EQ(rig.mimic.cwaLine.text, kResetGroupLine);

    // Thirty seconds later the reset batch has neither mixed on nor called a truck.
    rig.runFor(30);
    EXPECT_EQ(plant.mixer.MixerPhase, 0) << "the reset batch is not taken further";
    EXPECT_EQ(plant.mixer.LoadCycle, 0);
    EXPECT_FALSE(plant.AwaitTruck);
    EXPECT_EQ(rig.card.outputRow(kMixerRow) & 0x40, 0) << "the door stays shut";

    // A new order with truck 4321, planned and started like the first.
    rig.queueOrder(1, 2524, "25-24-150", 2.5F, 4321);
    ASSERT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
    ASSERT_TRUE(rig.pressWeighingStart());
    bool doorOpened = false;
    ASSERT_TRUE(rig.runUntil(
        [&] {
            // doorOpened latches once the mixer reaches phase 3, so the wait ends only when a full
            // cycle has come back to phase 0.
            doorOpened |= plant.mixer.MixerPhase >= 3;
            return doorOpened && plant.mixer.MixerPhase == 0;
        },
        300));
    // The new batch is stored as the day's second serial and carries truck 4321.
    EXPECT_EQ(plant.DaySerial, 2);
    EXPECT_EQ(rig.storedRows().back().real("CN"), 4321);
    EXPECT_TRUE(plant.AwaitTruck) << "the new order's truck is called";
}

}  // namespace
}  // namespace kelmar
