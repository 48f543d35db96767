// How a scale discharges (in one go, in two parts, the empty check, a forced
// end) and how the options 77, 81 and 82 change when the loading cycle starts
// and when a group goes on with its next batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alarm_queue.h"
#include "control/discharge_rig.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

// Scale 1, the first gravel scale of the G.S group, is the one every discharge test watches.
constexpr int kGravelScale = 1;

// A planned order of the typical design: `m3` in batches of 2.5 m³, started.
void startOrder(DischargeRig& rig, float m3) {
    rig.storeDesign(2524, "25-24-150", 40, 2.5);
    rig.queueOrder(1, 2524, "25-24-150", m3, 1234);
    // The 2.5 m³ capacity splits `m3` into batches, and the design has to plan before the weighing
    // start is pressed.
    ASSERT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
    rig.pressWeighingStart();
}

TEST(ScaleDischarge, GoesInOneGoOrInTwoPartsWithAPause) {
    // `d2m` is scale 1's split weight and `d2tm` its pause; the discharge is split only when both
    // are nonzero, as the first two cases show.
    struct Case {
        const char* intent;
        float d2m, d2tm;
        std::vector<Step> path;
    };
    const std::vector<Step> oneGo{Step::DischargeReady, Step::DischargeDelay, Step::Discharging, Step::EmptyCheck,
                                  Step::SettleDischarge, Step::Done};
    const std::vector<Step> split{Step::DischargeReady, Step::DischargeDelay, Step::FirstDischarge,
                                  Step::DischargePause, Step::Discharging,  Step::EmptyCheck,
                                  Step::SettleDischarge, Step::Done};
    const Case cases[] = {
        {"no split weight: one go", 0, 2, oneGo},
        {"no pause: one go", 400, 0, oneGo},
        {"split at 400 kg with a 2 s pause", 400, 2, split},
    };
    // Each case builds its own rig with scale 1's split settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig([&](Plant& p) {
            p.scales[kGravelScale].D2M = c.d2m;
            p.scales[kGravelScale].D2Tm = c.d2tm;
        });
        startOrder(rig, 2.5F);
        // The discharge of gravel scale 1, one entry per state it passes, with the
        // time it entered it and its weight then.
        struct Entered {
            // `bits` is the scale's output row as a byte when the state was entered.
            Step step;
            double at;
            double weight;
            int bits;
        };
        std::vector<Entered> path;
        // The predicate runs once per scan. It records each new state from DischargeReady upward
        // in stepTenths order, so weighing states before it are ignored.
        ASSERT_TRUE(rig.runUntil(
            [&] {
                const Step now = rig.step(kGravelScale);
                if (stepTenths(now) >= stepTenths(Step::DischargeReady) && (path.empty() || path.back().step != now)) {
                    path.push_back({now, rig.clock.secondsSinceMidnight(), rig.weight(kGravelScale),
                                    rig.outputByte(kGravelScale)});
                }
                // Once done the scale may go on with its group within the same scan.
                const bool done = now == Step::Done || (!path.empty() && stepTenths(now) < stepTenths(Step::Weighed));
                if (done && path.back().step != Step::Done) path.push_back({Step::Done, 0, 0, 0});
                return done;
            },
            180));
        std::vector<Step> steps;
        for (const Entered& e : path) steps.push_back(e.step);
        EXPECT_EQ(steps, c.path);
        // Only the split case checks weights and times.
        if (c.path != split) continue;
        // Index 3 of the split path is DischargePause: Ready, Delay, FirstDischarge, then Pause.
        const Entered& pause = path[3];
        // The first part stops at or under the 400 kg split weight and well above empty.
        EXPECT_LE(pause.weight, 400);
        EXPECT_GT(pause.weight, 100) << "the first part stops at the split weight, not at empty";
        // Bit 0x80 of the row is the one the other tests read as the discharge gate.
        EXPECT_EQ(pause.bits & 0x80, 0) << "the gate is shut during the pause";
        // The pause lasts 2 s, within 0.05 s, less than two 30 ms scans.
        EXPECT_NEAR(path[4].at - pause.at, 2, 0.05);
    }
}

// Both limits allow 60 ms, two scans, above the expected duration.
TEST(ScaleDischarge, TheEmptyCheckEndsWithinTheZeroRangeOrAfterOneAndAHalfSeconds) {
    struct Case {
        const char* intent;
        bool stuckLoad;
        double minS, maxS;
    };
    const Case cases[] = {
        {"the scale stays empty: half a second is enough", false, 0.5, 0.56},
        {"a load stays on the scale: the check gives up after 1.5 s", true, 1.5, 1.56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig;
        startOrder(rig, 2.5F);
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(kGravelScale) == Step::EmptyCheck; }, 180));
        // The scale's StepClock at entry into the empty check; the test subtracts it from the
        // clock's seconds since midnight.
        const double entered = rig.plant.scales[kGravelScale].StepClock;
        const float zeroRange = rig.plant.scales[kGravelScale].ZeroRange;
        // Twice the zero range keeps the weight above the range for the whole check.
        if (c.stuckLoad) rig.card.plant().setTestWeightKg(kGravelScale, 2.0 * zeroRange);
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(kGravelScale) != Step::EmptyCheck; }, 5));
        EXPECT_EQ(rig.step(kGravelScale), Step::SettleDischarge);
        const double took = rig.clock.secondsSinceMidnight() - entered;
        // Subtracting 1e-9 absorbs rounding in the sum of 30 ms steps.
        EXPECT_GT(took, c.minS - 1e-9);
        EXPECT_LT(took, c.maxS);
        EXPECT_EQ(rig.weight(kGravelScale) > zeroRange, c.stuckLoad);
        EXPECT_EQ(rig.outputByte(kGravelScale), 0) << "discharge gate and vibrator off";
    }
}

// The stop input alone moves the scale to ForcedDischarge with its row at zero; the answer then
// takes effect without a scan, so every check follows its command directly.
TEST(ScaleDischarge, AForcedEndOfADischargeWaitsForItsAnswer) {
    struct Case {
        const char* intent;
        bool aGoReset;
        int option85;
        Step after;
        int bits;
    };
    // ALARM GO ends the discharge only when option 85 is 1; with 0 it reopens the gate at bit 0x80
    // and the scale goes back to Discharging.
    const Case cases[] = {
        {"A' GO RESET ends the discharge", true, 0, Step::Done, 0},
        {"ALARM GO with option 85 ends it too", false, 1, Step::Done, 0},
        {"ALARM GO opens the gate again and goes on", false, 0, Step::Discharging, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig([&](Plant& p) { p.settings.Options[85] = c.option85; });
        startOrder(rig, 2.5F);
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(kGravelScale) == Step::Discharging; }, 120));
        ASSERT_TRUE(rig.commands.scaleStopInput(kGravelScale));
        EXPECT_EQ(rig.step(kGravelScale), Step::ForcedDischarge);
        EXPECT_EQ(rig.outputByte(kGravelScale), 0);
        // Exactly one alarm entry's text in the queue.
        EXPECT_EQ(rig.plant.AlarmQueue, "0100041");
        rig.runFor(2);
        EXPECT_EQ(rig.step(kGravelScale), Step::ForcedDischarge) << "held until answered";
        if (c.aGoReset) {
            rig.commands.aGoReset();
        } else {
            rig.commands.alarmGo();
        }
        EXPECT_EQ(rig.step(kGravelScale), c.after);
        EXPECT_EQ(rig.outputByte(kGravelScale), c.bits);
        EXPECT_EQ(rig.plant.AlarmQueue, "");
    }
}

TEST(ScaleDischarge, ADischargeThatDoesNotEndIsOnTheAlarmLine) {
    // Material hangs in the hopper: the scale stays above its zero range with the gate open.
    enum class Answer { None, AlarmGo, AGoReset };
    struct Case {
        const char* intent;
        Answer answer;
    };
    const Case cases[] = {
        {"the hopper empties after all: the alarm goes by itself", Answer::None},
        {"ALARM GO: the discharge goes on and is watched again", Answer::AlarmGo},
        {"A' GO RESET: the discharge counts as done with what is left", Answer::AGoReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        DischargeRig rig;
        startOrder(rig, 2.5F);
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(kGravelScale) == Step::Discharging; }, 180));
        const double started = rig.plant.scales[kGravelScale].StepClock;
        // Three times the zero range never counts as empty, so the discharge cannot end while the
        // test weight stays.
        const float left = 3 * rig.plant.scales[kGravelScale].ZeroRange;
        rig.card.plant().setTestWeightKg(kGravelScale, left);
        // The alarm must appear within the stall time plus 10 s; the next check pins it to the
        // stall time within 0.1 s.
        ASSERT_TRUE(rig.runUntil([&] { return !rig.plant.AlarmQueue.empty(); }, kDischargeStallS + 10));
        EXPECT_EQ(rig.plant.AlarmQueue, "0100081");
        EXPECT_NEAR(rig.clock.secondsSinceMidnight() - started, kDischargeStallS, 0.1);
        // The alarm is pending while the gate stays open and the scale keeps discharging.
        rig.runFor(1);  // the alarm display shows it
        EXPECT_EQ(rig.step(kGravelScale), Step::Discharging);
        EXPECT_EQ(rig.outputByte(kGravelScale) & 0x80, 0x80) << "the gate stays open";
        EXPECT_EQ(rig.plant.panel.lamp(Lamp::AlarmPending), 1);

        switch (c.answer) {
            case Answer::None:
                // The test weight goes to zero: the discharge ends and the alarm and its lamp
                // clear with no answer.
                rig.card.plant().setTestWeightKg(kGravelScale, 0);
                ASSERT_TRUE(rig.runUntil([&] { return rig.step(kGravelScale) != Step::Discharging; }, 10));
                EXPECT_EQ(rig.plant.AlarmQueue, "");
                EXPECT_EQ(rig.plant.panel.lamp(Lamp::AlarmPending), 0);
                break;
            case Answer::AlarmGo:
                rig.commands.alarmGo();
                EXPECT_EQ(rig.plant.AlarmQueue, "");
                // After ALARM GO no alarm comes back within the stall time less 1 s, then one does
                // within 3 s: the stall is timed again from the answer.
                EXPECT_FALSE(rig.runUntil([&] { return !rig.plant.AlarmQueue.empty(); }, kDischargeStallS - 1));
                EXPECT_EQ(rig.step(kGravelScale), Step::Discharging);
                EXPECT_TRUE(rig.runUntil([&] { return rig.plant.AlarmQueue == "0100081"; }, 3)) << "raised again";
                break;
            case Answer::AGoReset:
                rig.commands.aGoReset();
                EXPECT_EQ(rig.plant.AlarmQueue, "");
                // Waits past the empty check and settling, so what remains on the scale is
                // measured after the discharge ended.
                ASSERT_TRUE(rig.runUntil([&] { return rig.step(kGravelScale) != Step::EmptyCheck &&
                                                      rig.step(kGravelScale) != Step::SettleDischarge; }, 10));
                EXPECT_EQ(rig.outputByte(kGravelScale), 0) << "gate and vibrator off";
                EXPECT_GT(rig.weight(kGravelScale), left - 1) << "what hangs in the hopper stays there";
                EXPECT_EQ(rig.plant.AlarmQueue, "") << "nothing raised again";
                break;
        }
    }
}

TEST(ScaleDischarge, TheDoorStaysShutUntilAStoppedC_W_ADischargeIsAnswered) {
    // The water scale is stopped in its discharge. What left its gate is still falling
    // and "ALARM GO" (option 85 off) opens the gate again: the mixed batch's door waits
    // for the answer, however long the mixing time has been over.
    constexpr int kWaterScale = 6;
    DischargeRig rig([](Plant& p) { p.settings.Options[85] = 0; });
    startOrder(rig, 2.5F);
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(kWaterScale) == Step::Discharging; }, 240));
    ASSERT_TRUE(rig.commands.scaleStopInput(kWaterScale));
    // With the water scale stopped mid-discharge the batch still reaches Mixed, but the door input
    // stays closed for 60 s after.
    ASSERT_TRUE(rig.runUntil([&] { return rig.plant.mixer.MixerPhase == static_cast<int>(MixerPhase::Mixed); }, 240));
    EXPECT_FALSE(rig.runUntil([&] { return rig.plant.panel.input(In::DoorClosed) == 0; }, 60))
        << "the door opened while the stopped discharge awaited its answer";
    ASSERT_EQ(rig.step(kWaterScale), Step::ForcedDischarge);

    // Option 85 is 0, so ALARM GO reopens the water gate in the same call, before the door opens.
    rig.commands.alarmGo();
    EXPECT_EQ(rig.plant.AlarmQueue, "");
    EXPECT_EQ(rig.step(kWaterScale), Step::Discharging) << "the door is shut: the discharge resumes at once";
    EXPECT_EQ(rig.outputByte(kWaterScale) & 0x80, 0x80);
    EXPECT_TRUE(rig.runUntil([&] { return rig.plant.panel.input(In::DoorOpen) == 1; }, 120)) << "then the door opens";
    EXPECT_TRUE(rig.runUntil([&] { return rig.step(kWaterScale) == Step::Idle; }, 60));
    // Nothing fell through the open door after the discharge resumed.
    EXPECT_EQ(rig.card.plant().mixerInDoorOpenKg(), 0.0) << "nothing fell through into the truck";
}

// Option 77 at 0 starts the loading cycle while the G.S scales discharge; at 1 they discharge with
// the cycle still 0.
TEST(LoadingCycle, StartsWithTheG_SDischargeOrOnceItIsDoneWithOption77) {
    for (const int option77 : {0, 1}) {
        SCOPED_TRACE("option 77 = " + std::to_string(option77));
        DischargeRig rig([&](Plant& p) { p.settings.Options[77] = option77; });
        startOrder(rig, 2.5F);
        bool cycleWhileDischarging = false, dischargingWithoutCycle = false;
        // Both flags are collected over every scan until the first batch is stored.
        ASSERT_TRUE(rig.runUntil(
            [&] {
                bool discharging = false;
                for (int s = 1; s <= rig.plant.GsScaleCount; ++s) discharging |= isDischarging(rig.step(s));
                if (discharging && rig.plant.mixer.LoadCycle != 0) cycleWhileDischarging = true;
                if (discharging && rig.plant.mixer.LoadCycle == 0) dischargingWithoutCycle = true;
                return rig.plant.DaySerial == 1;
            },
            300));
        EXPECT_EQ(cycleWhileDischarging, option77 == 0);
        EXPECT_EQ(dischargingWithoutCycle, option77 == 1);
        EXPECT_EQ(rig.plant.mixer.LoadBatchNo, 1);
    }
}

// Belt time 3 s, loading time 20 s, 2 s belt travel, and a 5 s design mixing time; the 5 m³ order
// plans two batches.
TEST(LoadingCycle, ThePermissionEndsOnlyOnceEveryAggregateOfTheBatchIsInTheMixer) {
    // The belt time (3 s, from the discharge start) is shorter than the discharge
    // itself; the mixing time (5 s) shorter than the loading time (20 s).
    DischargeRig rig([](Plant& p) {
        p.settings.limit(Limit::BeltS) = 3;
        p.settings.limit(Limit::CwaLoadingS) = 20;
    }, [](SimPlantConfig& config) { config.beltTravelS = 2; });
    rig.storeDesign(2524, "25-24-150", 5, 2.5);
    rig.queueOrder(1, 2524, "25-24-150", 5.0F, 1234);
    ASSERT_EQ(rig.planHead().batchCount, 2);
    rig.pressWeighingStart();
    const PlantModel& sim = rig.card.plant();
    int permitBefore = 0, permitsEnded = 0;
    bool doorOpenWithPermit = false;
    ASSERT_TRUE(rig.runUntil(
        [&] {
            const int permit = rig.plant.out(Out::LoadingPermit);
            // At each end of the permission, at most 2 kg may remain in the intermediate bin and
            // on the belt together.
            if (permitBefore == 1 && permit == 0) {
                ++permitsEnded;
                EXPECT_LE(sim.intermediateBinKg() + sim.beltKg(), 2.0) << "permission " << permitsEnded << " ended early";
            }
            permitBefore = permit;
            // Latches if the door ever moved while the permission was on.
            doorOpenWithPermit |= permit == 1 && sim.doorPosition() > 0;
            return rig.plant.DaySerial == 2 && rig.plant.mixer.LoadCycle == 0 && rig.plant.mixer.MixerPhase == 0;
        },
        600));
    // Two batches, so the permission ends twice.
    EXPECT_EQ(permitsEnded, 2);
    EXPECT_FALSE(doorOpenWithPermit) << "the door waits until the intermediate bin is shut";
    EXPECT_EQ(sim.mixerInDoorOpenKg(), 0.0);
}

TEST(LoadingCycle, ABeltStoppedUnderItsLoadKeepsThePermissionUntilTheLoadIsIn) {
    // The belt stops just as the G.S scales pour onto it and runs again a minute later:
    // the batch's aggregates must still reach its own mixer load, and the next batch
    // must find the intermediate bin empty instead of waiting at step 8 for good.
    DischargeRig rig;
    startOrder(rig, 5.0F);
    const PlantModel& sim = rig.card.plant();
    // The belt stops while scale 1 is discharging, so part of its load is stuck on the belt.
    ASSERT_TRUE(rig.runUntil([&] { return isDischarging(rig.step(1)); }, 240));
    rig.card.plant().faults().beltStopped = true;
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Idle || rig.step(1) == Step::Weighed; }, 120));
    rig.runFor(60);
    // A minute on, the permission stays on and the door shut while the load lies on the belt.
    EXPECT_EQ(rig.plant.out(Out::LoadingPermit), 1) << "the load lies on the stopped belt";
    EXPECT_FALSE(sim.doorPosition() > 0) << "the door waits for the load";
    rig.card.plant().faults().beltStopped = false;
    // Once the belt runs again, ALARM GO is given every scan to answer any belt alarm raised in
    // the meantime.
    rig.commands.alarmGo();
    EXPECT_TRUE(rig.runUntil(
        [&] {
            rig.commands.alarmGo();
            return rig.plant.DaySerial == 2 && rig.plant.mixer.LoadCycle == 0 && rig.plant.mixer.MixerPhase == 0;
        },
        600))
        << "both batches loaded and stored; steps " << static_cast<int>(rig.step(1));
    EXPECT_LE(sim.intermediateBinKg() + sim.beltKg(), 2.0);
    EXPECT_EQ(sim.mixerInDoorOpenKg(), 0.0);
}

TEST(Option81, EveryScaleGoesOnToItsNextBatchByItselfAndOrdersFollowEachOther) {
    DischargeRig rig([](Plant& p) {
        // Option 81 lets each scale move to its next batch on its own; scale 1's 6 s keeps it
        // behind the rest of its group.
        p.settings.Options[81] = 1;
        p.scales[1].DAnTm = 6;  // gravel 1 settles long after its discharge
    });
    // Order 5678 waits in row 2 behind the started 5 m³ order of two batches.
    rig.queueOrder(2, 2524, "25-24-150", 2.5F, 5678);
    startOrder(rig, 5.0F);
    bool aheadOfItsGroup = false;
    ASSERT_TRUE(rig.runUntil(
        [&] {
            const ScaleRecord& first = rig.plant.scales[1];
            for (int s = 2; s <= rig.plant.GsScaleCount; ++s) {
                const ScaleRecord& other = rig.plant.scales[s];
                // Set when any other G.S scale is already on batch 2 while scale 1 still
                // discharges batch 1.
                if (other.CurBatch == 2 && first.CurBatch == 1 && isDischarging(first.step)) aheadOfItsGroup = true;
            }
            // Pressed every scan so the second order starts as soon as it can be planned.
            rig.pressWeighingStart();  // the next order as soon as it is ready
            return rig.plant.DaySerial == 3;
        },
        900));
    EXPECT_TRUE(aheadOfItsGroup) << "a G.S scale weighed batch 2 while scale 1 still discharged batch 1";
    const std::vector<DbRow> rows = rig.storedRows();
    // CCt is the batch number then the order's batch count: 1 of 2, 2 of 2, then 1 of 1 for order
    // 5678.
    EXPECT_EQ(rows[0].text("CCt"), "12");
    EXPECT_EQ(rows[1].text("CCt"), "22");
    EXPECT_EQ(rows[2].text("CCt"), "11");
    EXPECT_EQ(rows[2].real("CN"), 5678) << "the second order was taken up and weighed";
    EXPECT_FALSE(rig.plant.NextOrderPending);
}

TEST(Option82, ALoadedMixerLetsTheNextAggregatesGoWhileItsCycleGoesOnAside) {
    DischargeRig rig([](Plant& p) { p.settings.Options[82] = 1; });
    // 7.5 m³ gives three batches, so one batch can be discharged early while the one before is
    // still loaded.
    startOrder(rig, 7.5F);
    ASSERT_TRUE(rig.runUntil(
        [&] { return rig.plant.scales[1].CurBatch == 2 && rig.step(1) == Step::Weighed && rig.plant.mixer.LoadCycle == 4; },
        300));
    // One scan later batch 2 leaves Weighed early, the loaded cycle moves aside and the load cycle
    // starts over at 0.
    rig.scanOnce();
    ASSERT_NE(rig.step(1), Step::Weighed) << "the second batch discharges early";
    EXPECT_EQ(rig.plant.mixer.AfterCycle, 1) << "the loaded cycle goes on aside";
    EXPECT_EQ(rig.plant.mixer.LoadCycle, 0);
    EXPECT_EQ(rig.step(1), Step::EarlyHold);
    // Held, with no hold time set, until the cycle aside shuts the intermediate bin:
    // aggregates that reached it before would join the batch in the mixer.
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) != Step::EarlyHold; }, 60));
    // Scale 1 leaves EarlyHold only after the permission has ended.
    EXPECT_EQ(rig.plant.out(Out::LoadingPermit), 0);

    ASSERT_TRUE(rig.runUntil([&] { return rig.plant.mixer.AfterCycle == 0; }, 120));
    ASSERT_TRUE(rig.runUntil([&] { return rig.plant.mixer.LoadCycle >= 1; }, 60)) << "the new cycle begins";
    EXPECT_EQ(rig.card.plant().mixerInDoorOpenKg(), 0.0);
    ASSERT_TRUE(rig.runUntil([&] { return rig.plant.DaySerial == 3; }, 600));
    const std::vector<DbRow> rows = rig.storedRows();
    // Batches 2 and 3 of the three-batch order are both stored.
    EXPECT_EQ(rows[1].text("CCt"), "23");
    EXPECT_EQ(rows[2].text("CCt"), "33");
}

}  // namespace
}  // namespace kelmar
