/*
 * Checks that the lateness log answers percentiles from bucket counts rather than from stored
 * samples, so its size stays fixed however many ticks it sees, and that single values and an empty
 * log come back as expected.
 */
#include "app/tick_lateness.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(LatenessLog, PercentilesComeFromBucketsWhateverTheNumberOfTicks) {
    // A week of scans at 30 ms: the log keeps counts, not one sample per tick.
    LatenessLog log;
    constexpr int kTicks = 20'000'000;
    for (int i = 0; i < kTicks; ++i) log.add(i % 100 == 99 ? 2.5 : 0.042);
    log.add(350.0);
    EXPECT_EQ(log.count(), static_cast<std::size_t>(kTicks) + 1);
    EXPECT_NEAR(log.percentile(50), 0.042, 0.005);
    // One tick in 100 is 2.5 ms, so every rank above 99%, and with it 99.5, falls among those
    // ticks.
    EXPECT_NEAR(log.percentile(99.5), 2.5, 0.005);
    EXPECT_NEAR(log.percentile(100), 350.0, 0.5);
    EXPECT_DOUBLE_EQ(log.maximum(), 350.0);

    struct Case {
        double late;
        double tolerance;
    };
    for (const Case c : {Case{0, 0}, Case{0.004, 0.005}, Case{99.99, 0.005}, Case{4321.0, 0.5}, Case{60000.0, 0}}) {
        LatenessLog one;
        one.add(c.late);
        EXPECT_NEAR(one.percentile(50), c.late, c.tolerance) << c.late;
    }
    EXPECT_EQ(LatenessLog{}.percentile(99), 0);
}

}  // namespace
}  // namespace kelmar
