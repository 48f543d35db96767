/*
 * Checks a newly built Plant. Sampled entries of its tables start at zero, and each listed scale
 * comes wired to its output row. Scale and bin numbers outside their range throw
 * std::out_of_range. Each Step carries a number in tenths, so sums of steps come out exact.
 */
#include "core/plant.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmar {
namespace {

TEST(Plant, StartsEmptyWithTheWiredOutputRows) {
    Plant p;
    // These are scale-to-output-row pairs. The scale number is streamed into the message so that a
    // failure names the scale.
    const struct { int scale; int row; } rows[] = {{1, 8}, {8, 1}, {9, 12}, {12, 9}, {13, 20}, {16, 17}};
    for (const auto& r : rows) EXPECT_EQ(p.scales[r.scale].OutRow, r.row) << r.scale;
    EXPECT_EQ(p.scales[3].FuSc, 0);
    EXPECT_EQ(p.scales[3].step, Step::Idle);
    EXPECT_EQ(p.bins[35].BnSe, 0);
    EXPECT_EQ(p.outputImage[32][8], 0);
    EXPECT_EQ(p.planned[30].SetKg[35], 0);
    EXPECT_TRUE(p.orders[1].empty());
    EXPECT_TRUE(p.AlarmQueue.empty());
    EXPECT_EQ(p.ScaleCount, 8);
    EXPECT_EQ(kBitWeight[1], 1);
    EXPECT_EQ(kBitWeight[8], 128);
}

TEST(Plant, TablesRefuseNumbersOutsideTheirRange) {
    Plant p;
    // Scales are numbered 1 to 16, so 0 and 17 throw and 16 does not. Bins stop at 35, so 36
    // throws.
    EXPECT_THROW(p.scales[0], std::out_of_range);
    EXPECT_THROW(p.scales[17], std::out_of_range);
    EXPECT_THROW(p.bins[36], std::out_of_range);
    EXPECT_THROW(p.material(1), std::out_of_range);
    EXPECT_NO_THROW(p.scales[16]);
}

TEST(Step, CarriesItsNumberInTenths) {
    const struct { Step step; double value; } cases[] = {
        {Step::Idle, 0},     {Step::HeldStart, 1.1},     {Step::ForcedPause, 3.3},
        {Step::SettleFeed, 4.5}, {Step::ExtraSettle, 7.1}, {Step::EmptyCheck, 13.5},
        {Step::ForcedDischarge, 14.1}, {Step::Done, 15}};
    // EXPECT_DOUBLE_EQ allows for values such as 1.1 that are not exact in binary. stepTenths
    // below gives integers, so they can be added exactly.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(stepValue(c.step), c.value);
    // Group sums add tenths exactly: two scales at 8 and one at 15 give 31.
    EXPECT_EQ(stepTenths(Step::Weighed) * 2 + stepTenths(Step::Done), 310);
}

}  // namespace
}  // namespace kelmar
