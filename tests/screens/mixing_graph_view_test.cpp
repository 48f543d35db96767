/*
 * Checks mixingGraphView, which turns the plant's mixing state and slump curve 3 into drawn
 * points, a unit and a value axis. The first test drives a DischargeRig's mixer in 30 ms clock
 * steps and sets Plant::Slump so each point can be checked against the second it was taken. The
 * second test sets the curve and MixSecond directly and checks the axis chosen in each case.
 */
#include "screens/mixing_graph_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/discharge_rig.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

TEST(MixingGraph, TheMeasuredCurveGrowsSecondBySecondWhileMixing) {
    // Limits[3] = 30 makes mixing last 30 seconds, which fixes the 29 points expected below.
    DischargeRig rig([](Plant& p) { p.settings.Limits[3] = 30; });
    Plant& plant = rig.plant;
    plant.mixer.LoadBatchNo = 1;
    MixerPhases& mixer = rig.discharge.mixer();
    mixer.startMixing();
    EXPECT_TRUE(mixingGraphView(plant, 20, 50).measured.empty()) << "nothing measured at the start";

    std::size_t shown = 0;
    while (plant.mixer.MixerPhase == 1) {
        // Steps of 30 ms are small enough that no second is skipped, so at most one point appears
        // per step.
        rig.clock.advanceMs(30);
        plant.Slump = 60 - mixer.mixingSeconds();  // the current falls as the batch mixes
        rig.discharge.mixerStep();
        const MixingGraphView view = mixingGraphView(plant, 20, 50);
        if (!view.mixing) break;
        ASSERT_GE(view.measured.size(), shown) << "a point once drawn stays";
        ASSERT_LE(view.measured.size(), shown + 1) << "one point a second";
        shown = view.measured.size();
        ASSERT_EQ(shown, static_cast<std::size_t>(intFloor(mixer.mixingSeconds())));
        if (shown > 0) {
            // Each point is the Slump value at its second, 60 − seconds, so the last point equals
            // 60 − shown within 0.1.
            EXPECT_NEAR(view.measured.back(), 60.0 - static_cast<double>(shown), 0.1);
        }
    }
    EXPECT_EQ(shown, 29u) << "every second but the one that ends the mixing is drawn while mixing";
    const MixingGraphView mixed = mixingGraphView(plant, 20, 50);
    EXPECT_FALSE(mixed.mixing);
    // After mixing, the view holds the full 90-point curve rather than only the seconds mixed.
    EXPECT_EQ(mixed.measured.size(), 90u) << "once mixed the whole curve";
    EXPECT_EQ(mixed.unit, "A");
}

TEST(MixingGraph, TheValueAxisHoldsEveryPointDrawn) {
    struct Case {
        const char* what;
        double limitLow, limitHigh;
        int fullAmp;
        std::vector<double> measured;
        double low, high;
    };
    // By these cases the limits are kept while every point lies inside them and they span a range.
    // Otherwise the axis runs from 0 to the channel's FullAmp, raised to the highest point when
    // that point exceeds it.
    const Case cases[] = {
        {"nothing drawn: the operator's limits", 20, 50, 200, {}, 20, 50},
        {"a curve inside the limits keeps them", 20, 50, 200, {48, 35, 31}, 20, 50},
        {"a curve above them: the meter's whole range", 20, 50, 200, {96, 70, 53}, 0, 200},
        {"a curve below them", 20, 50, 200, {18, 16}, 0, 200},
        {"limits that make no range", 50, 50, 200, {}, 0, 200},
        {"a current above the channel's full scale", 20, 50, 200, {230, 120}, 0, 230},
        {"another channel range", 20, 50, 400, {300}, 0, 400},
    };
    for (const Case& c : cases) {
        Plant plant;
        plant.ammeters[1].FullAmp = c.fullAmp;
        plant.mixer.MixerPhase = 1;
        // MixSecond equals the number of points, so the view draws exactly the curve entries set
        // here.
        plant.mixer.MixSecond = static_cast<double>(c.measured.size());
        for (std::size_t i = 0; i < c.measured.size(); ++i) {
            plant.SlumpCurves[3][static_cast<int>(i + 1)] = static_cast<float>(c.measured[i]);
        }
        const MixingGraphView view = mixingGraphView(plant, c.limitLow, c.limitHigh);
        EXPECT_EQ(view.measured.size(), c.measured.size()) << c.what;
        EXPECT_DOUBLE_EQ(view.axisMinimum, c.low) << c.what;
        EXPECT_DOUBLE_EQ(view.axisMaximum, c.high) << c.what;
    }
}

}  // namespace
}  // namespace kelmar
