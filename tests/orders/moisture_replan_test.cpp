// Measured moisture in planning: it takes the typed value's place, gives way to it
// when the formula cannot apply it, and corrects the batches still to be weighed.
#include <gtest/gtest.h>

#include "core/alarm_queue.h"
#include "orders/moisture_replan.h"
#include "planning_fixture.h"

namespace kelmar {
namespace {

using testing::PlanningFixture;

// Three batches of 2.34 / 2.33 / 2.33 m³: G1 1000, S1 800, C1 330, W1 150 kg/m³,
// G1 typed at 2 % and S1 at 5 %.
void planThreeBatches(PlanningFixture& f) {
    f.addDesign(25, "3", {{1, 1000}, {6, 800}, {11, 330}, {16, 150}});
    f.headOrder(25, 7.00f);
    f.plant.aggregates.GravelMoisture[1] = 2;
    f.plant.aggregates.SandMoisture[1] = 5;
}

TEST(MoistureReplan, PlanningAppliesTheMeasuredMoistureInPlaceOfTheTypedOne) {
    PlanningFixture f;
    planThreeBatches(f);
    f.plant.aggregates.SandMeasured[1] = MeasuredMoisture{true, 7.0f};
    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
    EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[6], 856);  // 800 × 1.07
    EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[16], 74);  // 150 − 20 − 56
    EXPECT_FLOAT_EQ(f.plant.aggregates.SandMoistureUsed[1], 7);
    EXPECT_FLOAT_EQ(f.plant.aggregates.SandMoisture[1], 5) << "the typed value stays as the fallback";

    f.plant.aggregates.SandMeasured[1].valid = false;  // the probe switched off: as without probes
    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
    EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[6], 840);
    EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[16], 90);
}

TEST(MoistureReplan, AMeasuredMoistureTheDivideFormulaCannotApplyGivesWayToTheTypedOneAndIsAlarmed) {
    PlanningFixture f;
    planThreeBatches(f);
    f.plant.settings.Options[static_cast<int>(Option::MoistureDivide)] = 1;
    f.plant.aggregates.SandMeasured[1] = MeasuredMoisture{true, 100.0f};
    const PlanReport r = f.plan();
    ASSERT_EQ(r.outcome, PlanOutcome::Planned);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[6], 842);  // 800 / 0.95, the typed 5 %
    EXPECT_TRUE(alarmPending(f.plant.AlarmQueue, kAlarmMoistureProbe, 6, kMoistureNotApplied));
}

TEST(MoistureReplan, ANewMoistureCorrectsTheWaterOfTheBatchJustFedAndEveryLaterBatch) {
    for (const bool waterStarted : {false, true}) {
        SCOPED_TRACE(waterStarted ? "the water scale is weighing batch 1" : "the water scale waits");
        PlanningFixture f;
        planThreeBatches(f);
        ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
        ASSERT_FLOAT_EQ(f.plant.planned[1].SetKg[6], 1966);
        ASSERT_FLOAT_EQ(f.plant.planned[1].SetKg[16], 211);
        f.plant.planned[1].ActKg[6] = 1970;  // what the sand scale weighed
        f.plant.scales[4].CurBatch = 1;
        f.plant.scales[4].step = waterStarted ? Step::Fine : Step::StartBatch;

        ASSERT_TRUE(replanMoisture(f.plant, 6, 5.0, 7.0, MoistureFormula::Multiply, 1));
        // Batch 1: 1970 kg at 7 % carry 35 kg more water than at 5 %.
        EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[6], 1966) << "already weighed";
        EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[16], waterStarted ? 211 : 176);
        for (int i : {2, 3}) {
            const BatchRecord& rec = f.plant.planned[i];
            const double dry = 1957.0 / 1.05;  // 2.33 m³ of 800 kg/m³ at 5 %
            EXPECT_NEAR(rec.SetKg[6], dry * 1.07, 0.6) << i;
            EXPECT_EQ(rec.ActKg[6], rec.SetKg[6]);
            EXPECT_NEAR(rec.SetKg[16], 210 - (rec.SetKg[6] - 1957.0), 1.0) << i;
        }
    }
}

// The next order is planned as soon as the previous one's last batch is weighed; its
// water scale may still be discharging that batch when planning sets every batch counter
// to 1. Its water of the new batch 1 is still to be weighed, so a moisture measured at
// the end of batch 1's sand feed corrects it; once the scale has begun batch 1 it does not.
TEST(MoistureReplan, AWaterScaleStillDischargingThePreviousOrderHasNotBegunTheNewOrdersFirstBatch) {
    for (const Step previous : {Step::DischargeReady, Step::Discharging, Step::SettleDischarge, Step::Done}) {
        SCOPED_TRACE(stepValue(previous));
        PlanningFixture f;
        planThreeBatches(f);
        f.plant.scales[4].CurBatch = 3;
        f.plant.scales[4].step = previous;
        ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
        ASSERT_EQ(f.plant.scales[4].CurBatch, 1);
        ASSERT_FLOAT_EQ(f.plant.planned[1].SetKg[16], 211);
        f.plant.planned[1].ActKg[6] = 1970;

        ASSERT_TRUE(replanMoisture(f.plant, 6, 5.0, 7.0, MoistureFormula::Multiply, 1));
        EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[16], 176) << "1970 kg at 7 % carry 35 kg more water than at 5 %";
    }
}

TEST(MoistureReplan, TheDivideFormulaRefusesAHundredPercentAndNothingChanges) {
    PlanningFixture f;
    planThreeBatches(f);
    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
    const float before = f.plant.planned[2].SetKg[6];
    EXPECT_FALSE(replanMoisture(f.plant, 6, 5.0, 100.0, MoistureFormula::Divide, 1));
    EXPECT_EQ(f.plant.planned[2].SetKg[6], before);
    EXPECT_FALSE(waterShare(100.0, MoistureFormula::Divide));
    EXPECT_NEAR(*waterShare(100.0, MoistureFormula::Multiply), 0.5, 1e-12);
}

}  // namespace
}  // namespace kelmar
