// The simulated card's registers, load cells, configuration and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/composition.h"
#include "sim/sim_rig.h"

namespace kelmar::testing {
namespace {

// The weight the program computes from a count with the scale's stored calibration,
// before rounding to the display division.
double programWeight(const Plant& plant, int scale, int count) {
    // Subtracts the stored zero count and multiplies by the stored span. For example, with a zero
    // of 360 and a span of 0.5, a count of 2360 gives (2360 − 360) × 0.5 = 1000 kg.
    return (count - plant.scales[scale].ZeroG) * plant.scales[scale].Span;
}

// The program's calibration comes from configureTypicalPlant, and the simulator is built from that
// same plant. So each load read back through programWeight matches only if both sides agree on
// zero and span without a calibration step.
TEST(SimLoadCell, AFreshDataFolderWeighsRightWithoutCalibration) {
    Plant plant;
    configureTypicalPlant(plant);
    SimRig rig(SimPlantConfig::fromPlant(plant));
    const double loads[] = {0.0, 1000.0, 1200.0, 750.0, 12.5};
    const int scales[] = {1, 3, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        const int s = scales[i];
        rig.card.plant().setTestWeightKg(s, loads[i]);
        rig.run(0.03);
        // Each load is set, then 0.03 s of virtual time runs before the count is read.
        const double w = programWeight(plant, s, rig.count(s));
        // One count of flicker and one of rounding.
        EXPECT_NEAR(w, loads[i], 2 * plant.scales[s].Span) << "scale " << s;
    }
}

TEST(SimLoadCell, CountFollowsTheTrueCalibrationClampsAndDies) {
    SimRig rig;
    const int s = 5;
    PlantModel& model = rig.card.plant();
    const double span = model.config().scales[s].spanKgPerCount;
    model.setTestWeightKg(s, 1000);
    // The expected count is the true zero of 360 plus load over span. The 1.5-count tolerance
    // covers the one count of flicker plus rounding.
    EXPECT_NEAR(rig.count(s), 360 + 1000 / span, 1.5);

    // A load cell set apart from the default: the program's default span now weighs wrong.
    model.setTrueCalibration(s, span * 1.05, 400);
    // With the span 5% larger and the zero at 400, 1000 kg now gives 400 + 1000/(1.05·span)
    // counts. The program's stored span would read this low.
    EXPECT_NEAR(rig.count(s), 400 + 1000 / (span * 1.05), 1.5);

    model.setTestWeightKg(s, 50000);
    // 50000 kg is far past the top of the count range, and the count clamps at 4095 instead of
    // wrapping.
    EXPECT_EQ(rig.count(s), 4095);

    model.faults().deadLoadCell[s] = true;
    // A dead load cell reads 0 whatever the load. Clearing the fault brings back 4095 at once, so
    // the load was held while the cell was dead.
    EXPECT_EQ(rig.count(s), 0);
    model.faults().deadLoadCell[s] = false;
    EXPECT_EQ(rig.count(s), 4095);

    // The last bit flickers by one count at most, around the true value.
    model.setTestWeightKg(s, 0);
    // This restores zero 360 with no load, so every one of the 200 samples must sit within one
    // count of 360.
    model.setTrueCalibration(s, span, 360);
    std::vector<int> seen;
    for (int i = 0; i < 200; ++i) {
        rig.run(0.03);
        seen.push_back(rig.count(s));
    }
    for (int c : seen) EXPECT_NEAR(c, 360, 1);
    // Requiring min ≠ max proves the flicker actually happens within 6 s of scans, not merely that
    // the values stay in range.
    EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()));
}

TEST(SimCard, InputAndOutputRegistersAreKeptApart) {
    SimRig rig;
    // Input offset 67 is read before the same offset is written. This shows a write to 67 lands in
    // output row 4 and leaves the input readback untouched.
    const int plantInputs = rig.inputs(67);
    (void)rig.card.writeByte(67, 0x00, kModeNormal);  // output row 4
    (void)rig.card.writeByte(64, 0xFF, kModeNormal);  // output row 1
    EXPECT_EQ(rig.inputs(67), plantInputs);
    EXPECT_EQ(rig.card.outputRow(1), 0xFF);
    EXPECT_EQ(rig.card.outputRow(4), 0x00);
    EXPECT_EQ(rig.inputs(64), 0);

    (void)rig.card.writeByte(128, 0x81, kModeNormal);
    // Offsets 128 and 79 map to output rows 17 and 16, so the output rows are not one contiguous
    // block of offsets.
    EXPECT_EQ(rig.card.outputRow(17), 0x81);
    (void)rig.card.writeByte(79, 0x04, kModeNormal);
    EXPECT_EQ(rig.card.outputRow(16), 0x04);

    // Keypad: reading gives the keys, writing lights the lamps.
    rig.card.pressKey(1, 3);
    // Key k sets bit k−1 at offset 95+row. Key 3 of row 1 reads 0x04 at 96, and key 8 of row 5
    // reads 0x80 at 100. The lamps written at 96 are independent of those key bits.
    rig.card.pressKey(5, 8);
    (void)rig.card.writeByte(96, 0x81, kModeNormal);
    EXPECT_EQ(rig.inputs(96), 0x04);
    EXPECT_EQ(rig.inputs(100), 0x80);
    EXPECT_TRUE(rig.card.lamp(1, 1));
    EXPECT_TRUE(rig.card.lamp(1, 8));
    EXPECT_FALSE(rig.card.lamp(1, 3));
    rig.card.releaseKey(1, 3);
    EXPECT_EQ(rig.inputs(96), 0);

    // The start-up clearing puts the lamps out again.
    for (int offset = kClearFirstOffset; offset <= kClearLastOffset; ++offset) {
        (void)rig.card.writeByte(offset, 0, kModeClear);
    }
    // A kModeClear pass over the clear range resets both the lamps and the output rows. With
    // ignoredCalls still 0, every offset in that range is accepted.
    EXPECT_FALSE(rig.card.lamp(1, 1));
    EXPECT_EQ(rig.card.outputRow(1), 0);
    EXPECT_EQ(rig.card.ignoredCalls(), 0);
}

TEST(SimCard, CallsOutsideTheCardsOffsetsAreIgnoredAndCounted) {
    SimRig rig;
    rig.card.plant().setTestWeightKg(1, 500);
    struct Case {
        const char* what;
        std::function<int()> call;  // the value the call gave
    };
    // Ignored reads give a value of 0. Ignored writes still report ok, since each lambda maps a
    // failed status to −1 and every case expects 0.
    const std::vector<Case> cases = {
        {"analogue at an odd offset", [&] { return rig.card.readAdc(1, kModeNormal).value(); }},
        {"analogue channel 9", [&] { return rig.card.readAdc(16, kModeNormal).value(); }},
        {"analogue below 0", [&] { return rig.card.readAdc(-2, kModeNormal).value(); }},
        {"digital read of an output-only row", [&] { return rig.card.readByte(128, kModeNormal).value(); }},
        {"digital read between the ports", [&] { return rig.card.readByte(80, kModeNormal).value(); }},
        {"digital read past the keypad", [&] { return rig.card.readByte(101, kModeNormal).value(); }},
        {"write below the cleared range", [&] { return rig.card.writeByte(20, 0xFF, kModeNormal).ok() ? 0 : -1; }},
        {"write past output row 32", [&] { return rig.card.writeByte(144, 0xFF, kModeNormal).ok() ? 0 : -1; }},
    };
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.what;
        // Pre-incrementing means the counter must rise by exactly one per case. A call counted
        // twice or not at all fails under that case's name.
        EXPECT_EQ(rig.card.ignoredCalls(), ++expected) << c.what;
    }
    // Calls at the card's own offsets are served and not counted.
    EXPECT_GT(rig.count(1), 360);
    // Offsets from 128 up map to row offset−111: 128 gives 17 and 140 gives 29. That is why 144
    // would be row 33, past row 32.
    EXPECT_TRUE(rig.card.writeByte(140, 0x01, kModeNormal).ok());
    EXPECT_EQ(rig.card.outputRow(29), 0x01);
    EXPECT_EQ(rig.card.ignoredCalls(), expected);
}

// setInput forces one bit (numbered 1..8, so bit 8 is 0x80 and bit 3 is 0x04) over what the model
// gives. releaseInput hands the bit back to the model.
TEST(SimCard, TestsForceInputBitsAndGiveThemBack) {
    SimRig rig;
    // Special input 1 (row 8 bit 8), an indicator input, and the plant's own belt input.
    rig.card.setInput(71, 8, true);
    rig.card.setInput(72, 3, true);
    rig.card.setInput(kPlantInputs, 7, false);
    EXPECT_EQ(rig.inputs(71) & 0x80, 0x80);
    EXPECT_EQ(rig.inputs(72) & 0x04, 0x04) << "the door reads open though it is shut";
    EXPECT_FALSE(rig.input(kBeltRunning));
    // Offset 70 is untouched by the forcing, so all eight bits there still read as set.
    EXPECT_EQ(rig.inputs(70), 0xFF) << "mode switches of scales 1..8 read automatic";

    rig.card.releaseInput(71, 8);
    rig.card.releaseInput(72, 3);
    rig.card.releaseInput(kPlantInputs, 7);
    EXPECT_EQ(rig.inputs(71) & 0x80, 0);
    EXPECT_EQ(rig.inputs(72) & 0x04, 0);
    // After release the belt input follows the running belt again, so forcing leaves no trace.
    EXPECT_TRUE(rig.input(kBeltRunning));
}

// Feeds scale 5 in a fixed pattern and records its count every 0.5 s, polling the
// card every `pollMs` in between.
std::vector<int> feedAndSample(std::uint32_t seed, int pollMs) {
    // Every call builds a fresh rig from the seed, so two runs share nothing but the seed and the
    // feed pattern.
    SimRig rig(SimPlantConfig::typical(seed));
    std::vector<int> samples;
    // Both 5 and 250 divide 500, 1000, 6000 and 8000. So each run hits every event and takes 21
    // samples at 0, 500, …, 10000 ms.
    for (int ms = 0; ms <= 10'000; ms += pollMs) {
        if (ms == 1000) rig.coarse(5, 1);
        if (ms == 6000) rig.fine(5, 2);
        if (ms == 8000) rig.stop(5);
        if (ms % 500 == 0) samples.push_back(rig.count(5));
        (void)rig.count(1);
        rig.clock.advanceMs(pollMs);
    }
    return samples;
}

// Polling every 5 ms makes 2001 passes; polling every 250 ms makes 41. Both must give identical
// samples.
TEST(SimDeterminism, ASeedGivesOnePlantHoweverOftenItIsPolled) {
    const std::vector<int> often = feedAndSample(11, 5);
    const std::vector<int> seldom = feedAndSample(11, 250);
    ASSERT_EQ(often.size(), seldom.size());
    EXPECT_EQ(often, seldom);
    EXPECT_GT(often.back(), often.front() + 100) << "the scale was fed";
    EXPECT_NE(feedAndSample(12, 250), often) << "another seed, another plant";
}

TEST(SimConfig, FromPlantTakesKindsCapacitiesGatesAndTheAggregateGroup) {
    Plant plant;
    configureTypicalPlant(plant);
    ASSERT_EQ(plant.GsScaleCount, 4);
    // Scale 8 without capacity: it keeps a believable hopper but the fresh span of 1.
    plant.scales[8].FuSc = 0;
    const SimPlantConfig c = SimPlantConfig::fromPlant(plant, 3);
    struct Expect {
        int scale;
        MaterialKind kind;
        bool aggregate;
        int gates;
        double capacity;
        double span;
    } expects[] = {
        {1, MaterialKind::Gravel, true, 1, 3000, 3450.0 / 4095},
        {4, MaterialKind::Sand, true, 1, 3000, 3450.0 / 4095},
        {5, MaterialKind::Cement, false, 2, 1500, 1725.0 / 4095},
        {6, MaterialKind::Water, false, 1, 800, 920.0 / 4095},
        {7, MaterialKind::Admixture, false, 2, 30, 34.5 / 4095},
        {8, MaterialKind::Admixture, false, 1, 30, 1.0},
    };
    for (const Expect& e : expects) {
        const SimScaleConfig& sc = c.scales[e.scale];
        EXPECT_TRUE(sc.present) << e.scale;
        EXPECT_EQ(sc.kind, e.kind) << e.scale;
        EXPECT_EQ(sc.aggregateGroup, e.aggregate) << e.scale;
        EXPECT_EQ(sc.gateCount, e.gates) << e.scale;
        EXPECT_DOUBLE_EQ(sc.capacityKg, e.capacity) << e.scale;
        EXPECT_NEAR(sc.spanKgPerCount, e.span, 1e-12) << e.scale;
        EXPECT_EQ(sc.zeroCount, 360) << e.scale;
    }
    EXPECT_FALSE(c.scales[9].present);
    // defaultSpanOf(3000) is the same 3450/4095 ratio expected above for scales 1 and 4.
    EXPECT_EQ(defaultSpanOf(3000), 0.8424908424908);
}

}  // namespace
}  // namespace kelmar::testing
