// The indicator inputs of the simulated plant follow what the plant does.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sim/indicator_wiring.h"
#include "sim/sim_rig.h"

namespace kelmar {
namespace {

using testing::SimRig;

// Indicator input n (1..64) as the card reads it.
bool indicator(SimRig& rig, int n) { return (rig.inputs(72 + (n - 1) / 8) >> ((n - 1) % 8)) & 1; }

TEST(SimIndicators, MotorsDoorsFeedersAndGatesLightTheirInputs) {
    SimRig rig;
    EXPECT_TRUE(indicator(rig, kSimMixerMotorBit));
    EXPECT_TRUE(indicator(rig, kSimBeltMotorBit));
    EXPECT_TRUE(indicator(rig, kSimDoorClosedBit));
    EXPECT_FALSE(indicator(rig, kSimDoorOpenBit));
    EXPECT_TRUE(indicator(rig, kSimTruckPresentBit));

    rig.card.plant().faults().mixerStopped = true;
    rig.card.plant().faults().beltStopped = true;
    EXPECT_FALSE(indicator(rig, kSimMixerMotorBit));
    EXPECT_FALSE(indicator(rig, kSimBeltMotorBit));

    rig.writeRow(16, 1 << 5);  // door open
    rig.run(1);
    EXPECT_FALSE(indicator(rig, kSimDoorClosedBit)) << "on its way";
    EXPECT_FALSE(indicator(rig, kSimDoorOpenBit));
    rig.run(3);
    EXPECT_TRUE(indicator(rig, kSimDoorOpenBit));

    rig.coarse(5, 1);
    EXPECT_TRUE(indicator(rig, simFeedingBit(5)));
    EXPECT_FALSE(indicator(rig, simFeedingBit(6)));
    rig.stop(5);
    EXPECT_FALSE(indicator(rig, simFeedingBit(5)));

    // Bit 4 of a scale's row is "weighing busy" while it weighs; the vibrator runs
    // only with the discharge gate open.
    rig.writeRow(outRowOfScale(1), testing::kVibrator);
    EXPECT_FALSE(indicator(rig, simVibratorBit(1)));
    EXPECT_FALSE(indicator(rig, simDischargeBit(1)));
    rig.writeRow(outRowOfScale(1), testing::kVibrator | testing::kDischarge);
    EXPECT_TRUE(indicator(rig, simVibratorBit(1)));
    EXPECT_TRUE(indicator(rig, simDischargeBit(1)));
}

// A stocked bin gives what it holds: its low level shows as it drains, the
// hopper gets no more than was in it, and the supply brings it back.
TEST(SimIndicators, ABinRunsLowThenDryAndItsSupplyRefillsIt) {
    SimPlantConfig config = SimPlantConfig::typical();
    SimGate& gate = config.scales[1].gates[1];
    gate.binCapacityKg = 400;
    gate.binStartKg = 250;
    gate.refillKgS = 0;
    SimRig rig(config);
    const int low = kSimFirstBinLowBit;  // G1, the first bin of the first scale
    EXPECT_FALSE(indicator(rig, low));
    rig.coarse(1, 1);
    EXPECT_GE(rig.runUntil([&] { return indicator(rig, low); }, 10), 0);
    rig.run(10);
    EXPECT_NEAR(rig.card.plant().hopperKg(1), 250, 0.5) << "all the bin held, and no more";
    EXPECT_DOUBLE_EQ(rig.card.plant().binKg(1, 1), 0);

    // A supply tops the bin up once it is down to half, and the lamp goes out.
    SimPlantConfig refilled = SimPlantConfig::typical();
    refilled.scales[1].gates[1].binCapacityKg = 400;
    refilled.scales[1].gates[1].binStartKg = 50;
    refilled.scales[1].gates[1].refillKgS = 100;
    SimRig supplied(refilled);
    EXPECT_TRUE(indicator(supplied, low));
    supplied.run(1);
    EXPECT_FALSE(indicator(supplied, low));
    supplied.run(4);
    EXPECT_DOUBLE_EQ(supplied.card.plant().binKg(1, 1), 400);
}

// The low levels are numbered bin after bin, scale after scale, over several bytes.
TEST(SimIndicators, EachLowLevelBitFollowsItsOwnBin) {
    SimPlantConfig config = SimPlantConfig::typical();
    std::vector<std::pair<int, bool>> expected;  // bit, low
    int bit = kSimFirstBinLowBit;
    for (int s = 1; s <= kScaleRows; ++s) {
        SimScaleConfig& scale = config.scales[s];
        if (!scale.present) continue;
        scale.gateCount = kBinsPerScale;
        for (int g = 1; g <= kBinsPerScale && bit <= 64; ++g, ++bit) {
            const bool low = bit % 3 == 0;
            scale.gates[g].binCapacityKg = 400;
            scale.gates[g].binStartKg = low ? 10 : 400;
            scale.gates[g].refillKgS = 0;
            expected.emplace_back(bit, low);
        }
    }
    ASSERT_GT(expected.back().first, kSimFirstBinLowBit + 16) << "the bins fill more than two bytes";
    SimRig rig(config);
    for (const auto& [n, low] : expected) EXPECT_EQ(indicator(rig, n), low) << "bit " << n;
}

}  // namespace
}  // namespace kelmar
