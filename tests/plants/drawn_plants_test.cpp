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

TEST(DrawnPlantSeeds, ADischargeLongerThanTheBeltTimeLoadsItsRestIntoItsOwnBatch) {
    // With option 77 off the belt time runs from the G.S discharge start. A discharge
    // that outlasts it (a split gravel discharge of 5.7 t, belt 29 s) had the mixer
    // report the load in while the belt still carried the rest; the permission ended,
    // the rest stayed in the shut intermediate bin, the cycle waited in phase 5 for good
    // and the next batch never discharged.
    runKept({1141, "one 5908 kg gravel scale with a split discharge, belt 29 s"});
    runKept({1168, "belt 4 s, one batch: its aggregates stayed in the intermediate bin"});
}

TEST(DrawnPlantSeeds, TheDoorOpensOnlyOnceTheIntermediateBinIsShut) {
    // A mixing time shorter than the loading time (limit 5) opened the door while the
    // loading permission still let the intermediate bin empty into the mixer; with
    // option 82 and no early hold the next batch's aggregates came through it.
    runKept({1402, "mix 6 s, loading 11 s, option 82, early hold 0"});
    runKept({2224, "mix 8 s, loading 10 s, option 82, early hold 0"});
}

TEST(DrawnPlantSeeds, ABatchWithNothingToFeedOnTheG_SScalesLetsTheC_W_AGroupStart) {
    // 1 kg/m³ of sand in 0.44 m³ shows 0.44 kg on the scale while the set point, in
    // whole kilograms, is 0: the G.S group went through its steps without feeding, so
    // the start permission of the C.W.A group (given at the start of feeding) never came.
    runKept({1811, "S3 = 1 kg/m³ on a scale of whole kilograms, options 77 and 81"});
}

TEST(DrawnPlantSeeds, APlantWhoseFirstScaleWeighsCementHasNoAggregateGroup) {
    // The first cement scale is scale 1: the count of aggregate scales stayed 0, read as
    // "no cement scale yet", and the next cement scale made scales 1 and 2 the G.S group.
    runKept({1213, "cement on scale 1 and 3, admixture on scale 2"});
}

TEST(DrawnPlantSeeds, AScaleWhoseConverterReadsItsTopCountStopsFeeding) {
    // Two cement bins that together overfill a 2759 kg scale: its converter reaches its
    // top count at 2758 kg, below the full scale, and the gate stayed open for good.
    runKept({2166, "C2 and C5 at 1998 kg/m³ each on scale 3 (2759 kg)"});
}

TEST(DrawnPlantSeeds, TheDoorWaitsForAC_W_ADischargeStoppedByItsStopInput) {
    // The pause of a stopped discharge (step 14.1) is no discharge step: the mixed
    // batch's door opened at once, and what had left the cement scale's gate before it
    // shut fell through the opening door.
    runKept({2823, "stop input of cement scale 4 while it empties, answered A' GO RESET, option 85"});
}

TEST(DrawnPlantSeeds, TheLoadingPermissionEndsOnceTheLoadHasLandedInTheMixer) {
    // The intermediate bin read empty while its last load still fell into the mixer; the
    // permission ended, the door opened and 10 kg of aggregates went through into the truck.
    runKept({4107, "a split gravel discharge whose second part follows the mixer's loading-done"});
}

TEST(DrawnPlantSeeds, TheLastG_SScaleToComeToRestTakesUpTheNextOrder) {
    // Scales on their own (option 81): the next order was taken up while one G.S scale
    // still stood at step 15 of the last batch; it went on alone to the next order's
    // second batch and the rest of the group was never started.
    runKept({3628, "option 81, semi-automatic, G.S group of a gravel and three water scales"});
}

TEST(DrawnPlantSeeds, TheC_W_AGroupJoinsAStartedOrderWhileALaterBatchAwaitsItsStart) {
    // Semi-automatic: the C.W.A group finished the last batch of an order while the
    // weighing-start lamp asked for the next order's second G.S batch; it read the lamp as
    // the order not yet started and came to rest for good.
    runKept({4819, "semi-automatic, option 82, the next order's G.S group already on batch 2"});
    runKept({5812, "semi-automatic, option 81, one C.W.A scale finishing the order last"});
}

}  // namespace
}  // namespace kelmar
