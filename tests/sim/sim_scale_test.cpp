// Feeding and discharge of the simulated scales, seen through the card as the
// weighing sequence sees them.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sim_rig.h"

namespace kelmar::testing {
namespace {

// One parameter row: the scale, the bin-list position of its gate, whether coarse or fine feed is
// set, and the allowed error as a share of the gate's configured rate.
struct RateCase {
    const char* name;
    int scale;
    int gate;
    bool coarse;
    double tolerance;  // relative; cement surges more than the others
};

class FeedRate : public ::testing::TestWithParam<RateCase> {};

// Measures the flow as it reaches the hopper, not as it leaves the gate, by dividing the gain over
// six seconds by 6. With a coarse rate of 20 kg/s and a tolerance of 0.05, any measured rate from
// 19 to 21 kg/s passes.
TEST_P(FeedRate, ScaleGainsWeightAtTheGatesRate) {
    const RateCase& c = GetParam();
    SimRig rig;
    const SimGate& g = rig.gate(c.scale, c.gate);
    const double rate = c.coarse ? g.coarseKgS : g.fineKgS;
    if (c.coarse) {
        rig.coarse(c.scale, c.gate);
    } else {
        rig.fine(c.scale, c.gate);
    }
    // Fall times are held to at most 1.0 s by GateRatesLieWithinTheirKindsBounds, so after 1.5 s
    // the hopper already receives the steady flow.
    rig.run(1.5, c.scale);  // past the first material's fall
    const double before = rig.weight(c.scale);
    rig.run(6.0, c.scale);
    const double gained = rig.weight(c.scale) - before;
    EXPECT_NEAR(gained / 6.0, rate, rate * c.tolerance) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FeedRate,
    ::testing::Values(RateCase{"gravel coarse", 1, 1, true, 0.05}, RateCase{"gravel fine", 1, 1, false, 0.05},
                      RateCase{"sand coarse", 3, 1, true, 0.05}, RateCase{"cement coarse gate 2", 5, 2, true, 0.10},
                      RateCase{"cement fine", 5, 1, false, 0.10}, RateCase{"water coarse", 6, 1, true, 0.05},
                      RateCase{"admixture coarse", 7, 2, true, 0.06}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "gravel coarse" becomes
        // "gravel_coarse".
        std::string n = info.param.name;
        for (char& ch : n) {
            if (ch == ' ') ch = '_';
        }
        return n;
    });

TEST(SimKinds, GateRatesLieWithinTheirKindsBounds) {
    const SimPlantConfig config = SimPlantConfig::typical(7);
    for (int s = 1; s <= kScaleCountDefault; ++s) {
        const SimScaleConfig& sc = config.scales[s];
        const SimKindProfile& p = simKindProfile(sc.kind);
        // Gate positions run from 1 to gateCount, matching the positions that coarse() and fine()
        // put in the output row.
        for (int g = 1; g <= sc.gateCount; ++g) {
            EXPECT_GE(sc.gates[g].coarseKgS, p.coarseMinKgS) << "scale " << s;
            EXPECT_LE(sc.gates[g].coarseKgS, p.coarseMaxKgS) << "scale " << s;
            EXPECT_GE(sc.gates[g].fineKgS, p.fineMinKgS) << "scale " << s;
            EXPECT_LE(sc.gates[g].fineKgS, p.fineMaxKgS) << "scale " << s;
            EXPECT_GE(sc.gates[g].fallS, 0.3);
            EXPECT_LE(sc.gates[g].fallS, 1.0);
        }
    }
}

TEST(SimFeeding, NothingFlowsWithoutTheFeedGateOrFromAPositionWithoutABin) {
    SimRig rig;
    struct Case {
        const char* what;
        int bits;
    } cases[] = {
        {"fine feed alone, as while an over-weigh alarm waits", 1 | kFine},
        {"coarse feed without the feed gate", 1 | kCoarse},
        {"feed gate with no gate selected", kFeedGate | kCoarse},
        {"position 3 of a scale with one bin", 3 | kFeedGate | kCoarse},
    };
    // The cases run one after another on the same rig and never reset it, so a leak in one case
    // also fails every case after it.
    for (const Case& c : cases) {
        rig.writeRow(outRowOfScale(1), c.bits);
        rig.run(2.0);
        EXPECT_EQ(rig.card.plant().hopperKg(1), 0.0) << c.what;
        // The tolerance is just over one count's worth of weight, which leaves room for the count
        // rounding at zero.
        EXPECT_NEAR(rig.weight(1), 0.0, rig.card.plant().config().scales[1].spanKgPerCount * 1.01) << c.what;
    }
}

TEST(SimFeeding, AfterTheGateClosesTheMaterialInFlightStillLands) {
    SimRig rig;
    const int scale = 3;  // sand
    const SimGate& g = rig.gate(scale, 1);
    rig.coarse(scale, 1);
    rig.run(3.0, scale);
    rig.stop(scale);
    const double atClose = rig.weight(scale);
    const double inFlight = rig.card.plant().inFlightKg(scale);
    // Material still in flight at the close should be the coarse rate times the fall time, within
    // 8%.
    EXPECT_NEAR(inFlight, g.coarseKgS * g.fallS, g.coarseKgS * g.fallS * 0.08);
    // Until the gate closed the hopper had caught the flow of all but the last fall time.
    EXPECT_NEAR(atClose, g.coarseKgS * (3.0 - g.fallS), g.coarseKgS * 0.15);

    // Half a fall time after the close, less than 80% of what was in flight may have landed.
    rig.run(g.fallS / 2, scale);
    EXPECT_LT(rig.weight(scale), atClose + inFlight * 0.8) << "the fall takes its time";
    rig.run(2.0, scale);
    const double settled = rig.weight(scale);
    // The settled gain must equal the in-flight mass, within two counts plus 0.5 kg.
    EXPECT_NEAR(settled - atClose, inFlight, 2 * rig.card.plant().config().scales[scale].spanKgPerCount + 0.5);
    EXPECT_EQ(rig.card.plant().inFlightKg(scale), 0.0);
    rig.run(2.0, scale);
    EXPECT_NEAR(rig.weight(scale), settled, 2.5) << "a closed gate adds nothing more";
}

TEST(SimDischarge, CementDischargesIntoTheMixerAndTheVibratorShakesTheRestLoose) {
    SimRig rig;
    const int scale = 5;
    rig.coarse(scale, 1);
    // Thirty seconds of coarse feed must give more than 500 kg, so the 300 kg drop checked after
    // three seconds of discharge is possible at all.
    rig.run(30.0, scale);
    rig.stop(scale);
    rig.run(1.0, scale);
    const double load = rig.card.plant().hopperKg(scale);
    ASSERT_GT(load, 500.0);

    rig.writeRow(outRowOfScale(scale), kDischarge);
    rig.run(3.0, scale);
    EXPECT_LT(rig.weight(scale), load - 300.0) << "discharging at the cement rate";
    rig.run(15.0, scale);
    const double left = rig.card.plant().hopperKg(scale);
    const double cling = simKindProfile(MaterialKind::Cement).clingShare * load;
    // Without the vibrator, the share of the load given by the cement profile's clingShare stays
    // in the hopper, within 1 kg.
    EXPECT_NEAR(left, cling, 1.0) << "without the vibrator some cement hangs in the hopper";

    rig.writeRow(outRowOfScale(scale), kDischarge | kVibrator);
    rig.run(3.0, scale);
    EXPECT_LT(rig.card.plant().hopperKg(scale), 0.5);
    EXPECT_LE(rig.count(scale), 361);
    rig.stop(scale);
    rig.run(1.0, scale);
    // All of the load, including what the vibrator shook loose, must end in the mixer.
    EXPECT_NEAR(rig.card.plant().mixerKg(), load, 0.01) << "the C.W.A group discharges straight into the mixer";
}

TEST(SimDischarge, AggregatesGoOverTheBeltIntoTheIntermediateBin) {
    SimRig rig;
    const int scale = 1;
    const double beltS = rig.card.plant().config().beltTravelS;
    rig.coarse(scale, 1);
    // run() reads scale 1's count by default, which is the scale filled here.
    rig.run(8.0);
    rig.stop(scale);
    rig.run(1.5);
    const double load = rig.card.plant().hopperKg(scale);
    EXPECT_TRUE(rig.input(kBinEmpty));

    rig.writeRow(outRowOfScale(scale), kDischarge);
    // Half a second short of the belt's travel time, the bin must still read empty while over half
    // the load is on the belt.
    rig.run(beltS - 0.5);
    EXPECT_TRUE(rig.input(kBinEmpty)) << "nothing has come off the belt yet";
    EXPECT_GT(rig.card.plant().beltKg(), load * 0.5);
    const double falls = rig.runUntil([&] { return !rig.input(kBinEmpty); }, 2.0);
    EXPECT_GE(falls, 0.0) << "the intermediate bin's empty input falls once material arrives";
    rig.run(15.0);
    EXPECT_LT(rig.card.plant().hopperKg(scale), load * 0.01);
    // The intermediate bin and the hopper together must hold the weighed load, within 0.01 kg.
    EXPECT_NEAR(rig.card.plant().intermediateBinKg() + rig.card.plant().hopperKg(scale), load, 0.01);
    EXPECT_FALSE(rig.input(kBinEmpty));
}

}  // namespace
}  // namespace kelmar::testing
