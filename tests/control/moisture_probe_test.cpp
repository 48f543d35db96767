// One moisture probe: averaged while its gate is open after the first second, faults
// only after a second out of the live range.
#include <gtest/gtest.h>

#include <vector>

#include "control/moisture_probe.h"

namespace kelmar {
namespace {

// Every test here uses the same probe: moisture item 6, spanning 0 to 20 %.
MapItem probeItem() {
    MapItem item;
    item.kind = MapItemKind::Moisture;
    item.number = 6;
    item.percentLow = 0;
    item.percentHigh = 20;
    return item;
}

// Maps a moisture percent linearly onto the raw count between the 4 mA and 20 mA counts over that
// 0 to 20 % span, adding 0.5 so the cast rounds to the nearest count; 10 % lands halfway between
// the two counts.
int countFor(double pct) { return static_cast<int>(kProbeCountAt4mA + pct / 20.0 * (kProbeCountAt20mA - kProbeCountAt4mA) + 0.5); }

// Runs scans of 30 ms from `from` for `seconds`, returning every update.
std::vector<ProbeUpdate> run(MoistureProbe& probe, double& t, double seconds, bool gateOpen, int count) {
    std::vector<ProbeUpdate> out;
    // The 1e-9 margin keeps the summed 0.03 steps from adding one extra scan at the end; t is
    // passed by reference so the next call carries on the same time line.
    for (double end = t + seconds; t < end - 1e-9; t += 0.03) out.push_back(probe.update({t, gateOpen, true, count}));
    return out;
}

// Only the 3 s at 6 % should count: the closed-gate readings and the first second of the open gate
// are both left out, so the average at the gate's closing is 6 %, not a mix with 1 % or 15 %.
TEST(MoistureProbe, AveragesOnlyAfterTheFirstSecondOfTheFeed) {
    MoistureProbe probe(probeItem());
    double t = 100;
    run(probe, t, 1.0, false, countFor(1.0));   // still surface: nonsense, not counted
    run(probe, t, 0.99, true, countFor(15.0));  // falling surface in the first second: skipped
    run(probe, t, 3.0, true, countFor(6.0));
    const ProbeUpdate end = probe.update({t, false, true, countFor(2.0)});
    ASSERT_TRUE(end.feedEnded);
    ASSERT_TRUE(end.average.has_value());
    EXPECT_NEAR(*end.average, 6.0, 0.01);
    EXPECT_FALSE(end.tooShort);
}

// At 0.6 s the gate shuts inside the skipped first second, so no sample is taken and the feed
// reports too short.
TEST(MoistureProbe, AGateOpenShorterThanTheSkipGivesNoReading) {
    MoistureProbe probe(probeItem());
    double t = 50;
    run(probe, t, 0.6, true, countFor(6.0));
    const ProbeUpdate end = probe.update({t, false, true, countFor(6.0)});
    EXPECT_TRUE(end.feedEnded);
    EXPECT_TRUE(end.tooShort);
    EXPECT_FALSE(end.average.has_value());
}

TEST(MoistureProbe, ReadingsOutsideTheLiveRangeAreAFaultAfterASecondAndEndAfterASecond) {
    struct Case {
        const char* why;
        int count;
        bool readable;
    };
    const Case cases[] = {{"broken loop", 0, true},     {"below 3.8 mA", kProbeFaultBelowCount - 1, true},
                          {"full scale", 4095, true}, {"no reading", countFor(5), false}};
    for (const Case& c : cases) {
        MoistureProbe probe(probeItem());
        double t = 86399.5;  // across midnight too
        int began = 0;
        // 30 scans of 0.03 s cover 0.9 s, just under the second a bad reading must last.
        for (int i = 0; i < 30; ++i, t += 0.03) began += probe.update({t, true, c.readable, c.count}).faultBegan;
        EXPECT_EQ(began, 0) << c.why << ": under a second is no fault";
        // Ten more scans carry it past the second; the fault must begin exactly once, not on every
        // scan after.
        for (int i = 0; i < 10; ++i, t += 0.03) began += probe.update({t, true, c.readable, c.count}).faultBegan;
        EXPECT_EQ(began, 1) << c.why;
        EXPECT_TRUE(probe.faulty()) << c.why;
        const ProbeUpdate end = probe.update({t, false, true, countFor(5)});
        EXPECT_TRUE(end.feedEnded);
        EXPECT_FALSE(end.average.has_value()) << c.why << ": a faulty probe's feed has no moisture";
        int ended = 0;
        // 40 scans cover 1.2 s of good readings, past the second the fault needs to clear, and it
        // must end exactly once.
        for (int i = 0; i < 40; ++i, t += 0.03) ended += probe.update({t, false, true, countFor(5)}).faultEnded;
        EXPECT_EQ(ended, 1) << c.why;
    }
}

// A single count of 0 between good scans neither starts a fault nor enters the average, which
// stays at 4 %.
TEST(MoistureProbe, AMissedScanIsNoFaultAndNoSample) {
    MoistureProbe probe(probeItem());
    double t = 10;
    run(probe, t, 1.5, true, countFor(4.0));
    EXPECT_FALSE(probe.update({t, true, true, 0}).faultBegan);  // one bad scan
    t += 0.03;
    run(probe, t, 1.5, true, countFor(4.0));
    const ProbeUpdate end = probe.update({t, false, true, countFor(4.0)});
    EXPECT_FALSE(probe.faulty());
    ASSERT_TRUE(end.average.has_value());
    EXPECT_NEAR(*end.average, 4.0, 0.01);
}

}  // namespace
}  // namespace kelmar
