// What the simulated mixer really receives: wet sand brings its surface water along,
// the scales weigh it wet, and the mixer keeps per batch the dry aggregate, the free
// water and the cement, one batch per door opening.
#include <gtest/gtest.h>

#include "sim/sim_rig.h"

namespace kelmar::testing {
namespace {

constexpr int kMixerRow = 16;
constexpr int kLoadingPermit = 1 << 2;
constexpr int kOpenDoor = 1 << 5;
constexpr int kCloseDoor = 1 << 7;
constexpr int kS1 = 6;  // bin S1: scale 3, gate 1 on the typical plant

struct Weighed {
    double sand = 0, cement = 0, water = 0;
};

// Weighs sand (S1), cement and water for a few seconds each, as the scales see it,
// brings it all into the mixer and opens the door.
Weighed mixOneBatch(SimRig& rig) {
    Weighed w;
    rig.coarse(3, 1);
    rig.coarse(5, 1);
    rig.coarse(6, 1);
    rig.run(4.0);
    rig.stop(3);
    rig.stop(5);
    rig.stop(6);
    rig.run(2.0);
    PlantModel& plant = rig.card.plant();
    w.sand = plant.hopperKg(3);
    w.cement = plant.hopperKg(5);
    w.water = plant.hopperKg(6);
    rig.writeRow(outRowOfScale(3), kDischarge | kVibrator);
    rig.run(plant.config().beltTravelS + 12.0);
    rig.stop(3);
    rig.writeRow(kMixerRow, kLoadingPermit);
    rig.writeRow(outRowOfScale(5), kDischarge | kVibrator);
    rig.writeRow(outRowOfScale(6), kDischarge | kVibrator);
    rig.run(20.0);
    rig.stop(5);
    rig.stop(6);
    rig.writeRow(kMixerRow, kOpenDoor);
    rig.run(plant.config().doorTravelS + 15.0);
    rig.writeRow(kMixerRow, kCloseDoor);
    rig.run(plant.config().doorTravelS + 1.0);
    return w;
}

TEST(SimWetMixer, EachBatchKeepsItsDryAggregateAndTheFreeWaterTheSandBroughtIn) {
    SimRig rig;
    WetAggregates& wet = rig.card.wet();
    wet.setMoisture(kS1, 6.0);
    wet.setWander(kS1, 0);
    wet.setLoadStep(kS1, 0);
    rig.run(0.1);
    ASSERT_EQ(wet.scaleOf(kS1), 3) << "every sand bin carries water, probe or not";
    ASSERT_DOUBLE_EQ(wet.flowingMoisture(kS1), 6.0);

    const Weighed first = mixOneBatch(rig);
    ASSERT_GT(first.sand, 100.0);
    ASSERT_GT(first.cement, 50.0);
    ASSERT_GT(first.water, 20.0);

    wet.setMoisture(kS1, 3.0);  // a drier load for the second batch
    rig.run(0.1);
    const Weighed second = mixOneBatch(rig);

    const MixerBatches& mixer = rig.card.plant().mixerBatches();
    ASSERT_EQ(mixer.count(), 2u) << "one batch per door opening";
    struct Case {
        const Weighed& weighed;
        double moisturePct;
    };
    const Case cases[] = {{first, 6.0}, {second, 3.0}};
    for (std::size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        const MixedBatch& b = mixer.done()[i];
        SCOPED_TRACE(i + 1);
        // The scales weighed wet sand: its mass is the dry sand and its surface water.
        const double drySand = c.weighed.sand * 100.0 / (100.0 + c.moisturePct);
        EXPECT_NEAR(b.totalKg, c.weighed.sand + c.weighed.cement + c.weighed.water, 0.05);
        EXPECT_NEAR(b.dryAggregateKg(), drySand, 0.05);
        EXPECT_NEAR(b.makeup.waterKg, c.weighed.water + (c.weighed.sand - drySand), 0.05);
        EXPECT_NEAR(b.makeup.cementKg, c.weighed.cement, 0.05);
        EXPECT_NEAR(b.waterCementRatio(), b.makeup.waterKg / c.weighed.cement, 1e-4);
    }
    EXPECT_NEAR(rig.card.plant().mixerKg(), 0.0, 0.5) << "the door let both batches out";
}

}  // namespace
}  // namespace kelmar::testing
