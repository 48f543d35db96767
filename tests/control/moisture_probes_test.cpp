// Moisture probes through the simulated card: the sand's moisture measured while S1
// feeds reaches the batches still to be weighed, a broken loop is alarmed and falls
// back to the last good value and then to the typed one, and a probe switched off
// leaves the typed moisture in force.
#include <gtest/gtest.h>

#include "control/alarms.h"
#include "control/discharge_rig.h"
#include "control/moisture_probes.h"
#include "core/alarm_queue.h"
#include "orders/moisture_replan.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

constexpr int kS1 = 6;

MapItem sandProbe() {
    Result<IoMap> map = parseIoMap("moisture S1 = input 20 range 6400..32000\n");
    EXPECT_TRUE(map);
    return map->items.at(0);
}

// The typical plant with a probe in S1's gate, the sand held at `pct` % without wander,
// S1 typed at 4 %, and an order of `m3` in 2.5 m³ batches (three by default) planned.
struct ProbeRig {
    explicit ProbeRig(double pct, int fallbackBatches = kDefaultProbeFallbackBatches, float m3 = 7.5f)
        : probes(rig.plant, rig.clock, rig.access, {sandProbe()}, fallbackBatches) {
        rig.card.fitProbes(rig.plant, {kS1});
        WetAggregates& wet = rig.card.wet();
        wet.setMoisture(kS1, pct);
        wet.setWander(kS1, 0);
        wet.setLoadStep(kS1, 0);
        rig.plant.aggregates.SandMoisture[1] = 4;
        rig.storeDesign(2524, "25-24-150", 30, 2.5);
        rig.queueOrder(1, 2524, "25-24-150", m3, 1001);
        EXPECT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
    }

    // Scans (the probes' pass after each, as the scan runs it after the scales) until
    // S1's feed of `batch` has ended; the operator starts what is ready.
    bool feedS1Of(int batch) {
        const int s = rig.plant.bins[kS1].BnSc;
        bool fed = false;
        for (double t = 0; t < 600 && !fed; t += 0.03) {
            const bool before = rig.plant.scales[s].CurBinNo == kS1 && isFeeding(rig.plant.scales[s].step);
            rig.scanOnce();
            probes.pass();
            if (rig.plant.panel.lamp(Lamp::WeighingStart) == 1) rig.pressWeighingStart();
            const bool after = rig.plant.scales[s].CurBinNo == kS1 && isFeeding(rig.plant.scales[s].step);
            fed = before && !after && rig.plant.scales[s].CurBatch == batch;
        }
        rig.runFor(0.1);
        probes.pass();
        return fed;
    }

    // Scans on until S1's weighed quantity of `batch` is recorded; the feed ended when
    // the gate first shut, before the scale had settled and recorded it.
    double weighedS1(int batch) {
        for (int i = 0; i < 2000 && rig.plant.planned[batch].ActKg[kS1] <= 0; ++i) {
            rig.scanOnce();
            probes.pass();
        }
        return rig.plant.planned[batch].ActKg[kS1];
    }

    double measured() const { return rig.plant.aggregates.SandMeasured[1].percent; }
    bool valid() const { return rig.plant.aggregates.SandMeasured[1].valid; }

    DischargeRig rig;
    MoistureProbes probes;
};

TEST(MoistureProbes, AMoistureStepInTheSandIsPickedUpByTheNextFeedAndCorrectsTheBatchesStillToCome) {
    ProbeRig p(4.0);
    ASSERT_TRUE(p.feedS1Of(1));
    ASSERT_TRUE(p.valid());
    EXPECT_NEAR(p.measured(), 4.0, 0.2);

    p.rig.card.wet().setMoisture(kS1, 7.0);  // a wet load tipped in
    const float batch3Before = p.rig.plant.planned[3].SetKg[kS1];
    const float water3Before = p.rig.plant.planned[3].SetKg[16];
    const float water2Before = p.rig.plant.planned[2].SetKg[16];
    ASSERT_TRUE(p.feedS1Of(2));
    EXPECT_NEAR(p.measured(), 7.0, 0.25);
    // Batch 2's water waited for its probed sand: the sand weighed wet at 7 % brought
    // about 3 % of its mass in water more than planned, and that much came off its water.
    const double sand2 = p.weighedS1(2);
    ASSERT_GT(sand2, 1000);
    EXPECT_NEAR(water2Before - p.rig.plant.planned[2].SetKg[16], sand2 * (p.measured() / (100 + p.measured()) - 4.0 / 104), 1.5);
    EXPECT_EQ(p.rig.plant.planned[2].Moisture[kS1].source, MoistureSource::Measured);
    // Batch 3: the same dry sand at 7 % instead of 4 %, its carried water off the mix water.
    const double dry = batch3Before / 1.04;
    EXPECT_NEAR(p.rig.plant.planned[3].SetKg[kS1], dry * (1 + p.measured() / 100), 1.0);
    EXPECT_NEAR(water3Before - p.rig.plant.planned[3].SetKg[16], p.rig.plant.planned[3].SetKg[kS1] - batch3Before, 1.0);
    // The batch keeps the moisture it is now planned with, for its stored row.
    EXPECT_EQ(p.rig.plant.planned[3].Moisture[kS1].source, MoistureSource::Measured);
    EXPECT_FLOAT_EQ(p.rig.plant.planned[3].Moisture[kS1].percent, static_cast<float>(p.measured()));
    EXPECT_TRUE(p.rig.plant.AlarmQueue.empty() || !alarmPending(p.rig.plant.AlarmQueue, kAlarmMoistureProbe, kS1, 0));
}

// The next order is planned once the last batch of the one before is weighed, while the
// water scale has that batch still to discharge; planning sets every batch counter to 1
// all the same. The new order's first sand feed measures a wet load: its water, not
// begun yet, takes the sand's extra water off.
TEST(MoistureProbes, TheNextOrdersFirstBatchHasItsWaterCorrectedWhileTheWaterScaleStillDischargesTheOrderBefore) {
    ProbeRig p(4.0, kDefaultProbeFallbackBatches, 2.5f);
    Plant& plant = p.rig.plant;
    p.rig.queueOrder(2, 2524, "25-24-150", 7.5f, 1002);
    ASSERT_TRUE(p.feedS1Of(1));
    // A long discharge delay keeps the water scale on the order before while S1 feeds.
    const int water = plant.bins[16].BnSc;
    plant.scales[water].DTm = 60;
    bool planned = false;
    for (double t = 0; t < 600 && !planned; t += 0.03) {
        p.rig.scanOnce();
        p.probes.pass();
        planned = plant.orders[1].CarNo == 1002;
    }
    ASSERT_TRUE(planned);
    ASSERT_TRUE(plant.scales[water].step == Step::DischargeReady || isDischarging(plant.scales[water].step))
        << "the water scale is still on the order before";
    ASSERT_EQ(plant.scales[water].CurBatch, 1);

    const double before = p.measured();
    const float waterBefore = plant.planned[1].SetKg[16];
    p.rig.card.wet().setMoisture(kS1, 7.0);
    ASSERT_TRUE(p.feedS1Of(1));
    ASSERT_NEAR(p.measured(), 7.0, 0.25);
    ASSERT_TRUE(plant.scales[water].step == Step::DischargeReady || isDischarging(plant.scales[water].step))
        << "the feed ended before the water scale began batch 1";
    const double sand1 = p.weighedS1(1);
    ASSERT_GT(sand1, 1000);
    const double now = p.measured();
    EXPECT_NEAR(waterBefore - plant.planned[1].SetKg[16], sand1 * (now / (100 + now) - before / (100 + before)), 1.5);
    EXPECT_EQ(plant.planned[1].Moisture[kS1].source, MoistureSource::Measured);

    // Once the water scale has begun batch 1 its water is what it weighs.
    for (int i = 0; i < 20000 && !isWeighing(plant.scales[water].step); ++i) {
        p.rig.scanOnce();
        p.probes.pass();
    }
    ASSERT_TRUE(isWeighing(plant.scales[water].step));
    ASSERT_EQ(plant.scales[water].CurBatch, 1);
    const float weighing = plant.planned[1].SetKg[16];
    ASSERT_TRUE(replanMoisture(plant, kS1, now, now + 2, MoistureFormula::Multiply, 1));
    EXPECT_EQ(plant.planned[1].SetKg[16], weighing);
}

TEST(MoistureProbes, ABrokenLoopIsAlarmedAndTheBinKeepsItsLastGoodValueForTheSetNumberOfFeeds) {
    ProbeRig p(6.0, 1);
    ASSERT_TRUE(p.feedS1Of(1));
    ASSERT_TRUE(p.valid());
    EXPECT_NEAR(p.measured(), 6.0, 0.2);

    p.rig.card.wet().breakProbe(kS1, true);
    p.rig.runFor(0.5);
    p.probes.pass();
    for (int i = 0; i < 40; ++i) {
        p.rig.scanOnce();
        p.probes.pass();
    }
    ASSERT_TRUE(alarmPending(p.rig.plant.AlarmQueue, kAlarmMoistureProbe, kS1, kMoistureProbeFault));
    EXPECT_EQ(alarmMessage(AlarmEntry{kAlarmMoistureProbe, kS1, kMoistureProbeFault, true}), "수분계 이상 - S1");
    EXPECT_TRUE(p.probes.faulty(kS1));

    EXPECT_EQ(plannedMoisture(p.rig.plant.aggregates, kS1).source, MoistureSource::Fallback);

    ASSERT_TRUE(p.feedS1Of(2));
    EXPECT_TRUE(p.valid()) << "one feed without a reading: the last good value still serves";
    EXPECT_NEAR(p.measured(), 6.0, 0.2);
    EXPECT_EQ(plannedMoisture(p.rig.plant.aggregates, kS1).source, MoistureSource::Fallback);
    ASSERT_TRUE(p.feedS1Of(3));
    EXPECT_FALSE(p.valid()) << "then the typed value rules";
    EXPECT_EQ(plannedMoisture(p.rig.plant.aggregates, kS1).source, MoistureSource::Typed);

    p.rig.card.wet().breakProbe(kS1, false);
    for (int i = 0; i < 40; ++i) {
        p.rig.scanOnce();
        p.probes.pass();
    }
    EXPECT_FALSE(alarmPending(p.rig.plant.AlarmQueue, kAlarmMoistureProbe, kS1, kMoistureProbeFault));
}

TEST(MoistureProbes, AProbeSwitchedOffLeavesTheTypedMoistureInForce) {
    ProbeRig p(6.0);
    ASSERT_TRUE(p.feedS1Of(1));
    ASSERT_TRUE(p.valid());
    const float measuredSet = p.rig.plant.planned[3].SetKg[kS1];
    const double measuredPct = p.measured();
    // The operator's switch on the mimic; the probes' pass takes it on the next scan.
    p.rig.plant.aggregates.SandMeasured[1].probe = ProbeSwitch::Off;
    p.probes.pass();
    EXPECT_FALSE(p.probes.switchedOn(kS1));
    EXPECT_FALSE(p.valid());
    EXPECT_NEAR(p.rig.plant.planned[3].SetKg[kS1], measuredSet / (1 + measuredPct / 100) * 1.04, 1.0)
        << "the batches still to come are back on the typed 4 %";
    ASSERT_TRUE(p.feedS1Of(2));
    EXPECT_FALSE(p.valid()) << "a probe switched off measures nothing";
}

}  // namespace
}  // namespace kelmar
