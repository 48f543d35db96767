// Plants, designs and orders drawn at random within the rules, each run on the
// simulated plant with every invariant checked after every scan. The draws are
// split into shards that ctest runs side by side; a failure prints the seed and the
// whole case, and a seed that once failed is kept below as a case of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plants/plant_case.h"

namespace kelmar {
namespace {

constexpr std::uint32_t kFirstSeed = 1;
constexpr int kShards = 12;
constexpr int kSeedsPerShard = 26;  // 312 drawn cases in all

class DrawnPlants : public ::testing::TestWithParam<int> {};

TEST_P(DrawnPlants, RunToTheTruckOrStopOnTheirAlarm) {
    const int shard = GetParam();
    int batches = 0;
    for (int k = 0; k < kSeedsPerShard; ++k) {
        const std::uint32_t seed = kFirstSeed + static_cast<std::uint32_t>(shard * kSeedsPerShard + k);
        const cases::DrawnCase drawn = cases::drawCase(seed);
        const cases::CaseResult result = cases::runCase(drawn);
        EXPECT_TRUE(result.clean()) << result.text(drawn);
        batches += result.batches;
    }
    EXPECT_GT(batches, 0) << "the shard's cases stored batches";
}

INSTANTIATE_TEST_SUITE_P(Shards, DrawnPlants, ::testing::Range(0, kShards));

}  // namespace
}  // namespace kelmar

namespace kelmar {
namespace {

// Seeds that once broke an invariant, each kept with what it found.
struct KeptSeed {
    std::uint32_t seed;
    const char* found;
};

void runKept(const KeptSeed& kept) {
    SCOPED_TRACE(kept.found);
    const cases::DrawnCase drawn = cases::drawCase(kept.seed);
    const cases::CaseResult result = cases::runCase(drawn);
    EXPECT_TRUE(result.clean()) << result.text(drawn);
    EXPECT_GT(result.batches, 0);
}

TEST(DrawnPlantSeeds, TwoBinsOnAScaleThatTogetherOverfillIt) {
    // Each quantity fits the scale as the editor checks it; two bins on one scale
    // together did not, and the scale fed without end with its gate open.
    runKept({25, "sand bins S4 and S5 on scale 1 (2028 kg): 1547 + 1291 kg in a batch of 2.17 m³"});
}

TEST(DrawnPlantSeeds, ABinOnAScaleOfAnotherKindPlansTheOtherBins) {
    // W3 on an admixture scale holds a material slot without a bin: planning stopped at
    // that slot, reported the order planned and left every set point at 0, so the
    // batches ran empty (and the sand scale's two bins overfill it, as seed 25).
    runKept({4, "W3 on admixture scale 8; every set point planned 0"});
}

TEST(DrawnPlantSeeds, TheC_W_AGroupJoinsAnOrderThatHasNothingForIt) {
    // With continuous work, an order whose design has nothing this plant weighs was
    // planned again while the C.W.A group still emptied the last batch; the group came
    // to rest without joining it (it looked for a set value of its own), and the G.S
    // group's next batch waited for a loading cycle that needed the C.W.A group.
    runKept({14, "continuous work, a design with only a cement bin out of use"});
    runKept({16, "continuous work, a design with only a cement bin out of use, then two more orders"});
}

}  // namespace
}  // namespace kelmar
