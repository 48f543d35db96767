/*
 * Checks that the virtual clock carries the time of day across day, month and year ends and leap
 * days while its monotonic count is unaffected by them, and that the system clock gives a
 * plausible local time.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(VirtualClock, RollsOverMidnightMonthAndYear) {
    VirtualClock clock(DateTime{2026, 12, 31, 23, 59, 59, 500});
    // Half a second before midnight is 86400 - 0.5 = 86399.5 seconds since midnight.
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 86399.5);
    clock.advance(2.0);
    const DateTime t = clock.now();
    EXPECT_EQ(t.year, 2027);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.millisecond, 500);
    EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 1.5);
    // A state entered at 23:59:59.5 with 2 s to run ends at 00:00:01.5.
    EXPECT_DOUBLE_EQ(elapsedSeconds(clock.secondsSinceMidnight(), 86399.5), 2.0);
    // The monotonic count grows only by what was advanced, so it reads 2.0 while the time of day
    // fell back to 1.5.
    EXPECT_DOUBLE_EQ(clock.monotonicSeconds(), 2.0);
}

TEST(VirtualClock, HandlesLeapDays) {
    VirtualClock clock(DateTime{2028, 2, 28, 12, 0, 0, 0});
    clock.advance(86400);
    EXPECT_EQ(clock.now().day, 29);
    clock.advance(86400);
    EXPECT_EQ(clock.now().month, 3);
    EXPECT_EQ(clock.now().day, 1);
}

TEST(SystemClock, GivesAPlausibleLocalTime) {
    SystemClock clock;
    const DateTime t = clock.now();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(clock.secondsSinceMidnight(), 0.0);
    EXPECT_LT(clock.secondsSinceMidnight(), 86400.0);
}

}  // namespace
}  // namespace kelmar
