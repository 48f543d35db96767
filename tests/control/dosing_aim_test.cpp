// Dosing that aims at the set point: where a scale in that mode stops its feeds, how
// its free fall follows the material actually in flight, and that a low result is
// topped up towards the target. Scales in the classic mode are covered by the
// sequencer's own tests, which run unchanged.
#include "control/dosing_aim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/control_rig.h"
#include "control/discharge_rig.h"
#include "core/format.h"

namespace kelmar {
namespace {

using testing::ControlRig;
using testing::DischargeRig;
using testing::ScanSample;

ScaleRecord scaleWithDecimals(int pnt, int enkg = 1) {
    ScaleRecord scale;
    scale.Pnt = pnt;
    scale.Enkg = enkg;
    return scale;
}

// The weight of the first scan that found the scale in `state`.
double firstWeightIn(const std::vector<ScanSample>& samples, Step state) {
    for (const ScanSample& s : samples) {
        if (s.step == state) return s.weight;
    }
    return -1;
}

TEST(DosingAim, FeedsStopAtTheTargetLessTheirAmountsNeverAtTheLowerLimit) {
    struct Case {
        const char* intent;
        float mige, nak, underPct;
        double coarseCut, fineCut;
    };
    const Case cases[] = {
        {"1000 kg, Mige 50, Nak 20: coarse ends at 930, fine at 980", 50, 20, 0, 930, 980},
        {"a 1 % under range no longer stops both feeds at 990", 50, 20, 1, 930, 980},
        {"small amounts: the feeds run on past the lower limit", 5, 2, 2, 993, 998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig(
            [&](Plant& p) {
                p.scales[1].AimSet = 1;
                p.dosingSteps[1].Mige[1] = c.mige;
                p.dosingSteps[1].Nak[1] = c.nak;
                p.bins[1].UnderRange = c.underPct;
                p.bins[1].OverRange = 5;
            },
            [](SimPlantConfig& config) { ControlRig::slowGates(config, 1); });
        rig.setPoint(1, 1000);
        rig.startWeighing();
        const auto samples = rig.trace(1, [&] { return stepTenths(rig.step(1)) >= stepTenths(Step::SettleFeed); }, 120);
        ASSERT_EQ(samples.back().step, Step::SettleFeed);

        double lastCoarse = 0, lastFine = 0;
        for (const ScanSample& s : samples) {
            if (s.step == Step::Coarse) lastCoarse = s.weight;
            if (s.step == Step::Fine) lastFine = s.weight;
        }
        EXPECT_LT(lastCoarse, c.coarseCut) << "no scan left coarse feeding before the cut";
        EXPECT_GE(firstWeightIn(samples, Step::Fine), c.coarseCut);
        EXPECT_GE(samples.back().weight, c.fineCut) << "fine feeding ran on to the target less the free fall";
        EXPECT_LT(lastFine - firstWeightIn(samples, Step::Fine), 1000) << "and did not run away";
        EXPECT_NEAR(rig.plant.scales[1].FeedCloseKg, samples.back().weight, 1e-6)
            << "the weight at the moment the feed shut is kept for learning";
    }
}

// Fine feeding with the classic rule pulses the feed gate by the jog times; aiming at
// the set point it pours steadily to the stop point, which takes about half as long and
// still ends at the target less the free fall. With no under range both rules stop at
// the same weight, so the difference is the jogging alone.
TEST(DosingAim, FineFeedingPoursWithoutJogPausesOnlyWhenAiming) {
    struct Case {
        const char* intent;
        int aim;
        bool pauses;
    };
    const Case cases[] = {
        {"classic rule: the fine feed is jogged", 0, true},
        {"aiming: the feed gate stays open until the stop point", 1, false},
    };
    double fineSeconds[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig(
            [&](Plant& p) {
                p.scales[1].AimSet = c.aim;
                p.dosingSteps[1].Mige[1] = 50;
                p.dosingSteps[1].Nak[1] = 5;
                p.dosingSteps[1].JOn[1] = 0.5F;
                p.dosingSteps[1].JOff[1] = 0.5F;
                p.bins[1].UnderRange = 0;
                p.bins[1].OverRange = 5;
            },
            [](SimPlantConfig& config) { ControlRig::slowGates(config, 1); });
        rig.setPoint(1, 1000);
        rig.startWeighing();
        const auto samples = rig.trace(1, [&] { return stepTenths(rig.step(1)) >= stepTenths(Step::SettleFeed); }, 120);
        ASSERT_EQ(samples.back().step, Step::SettleFeed);

        constexpr int kFeedGate = 1 << (kFeedGateBit - 1);
        bool opened = false;
        int closedScans = 0;
        double began = -1, ended = 0;
        for (const ScanSample& s : samples) {
            if (s.step != Step::Fine) continue;
            if (began < 0) began = s.t;
            ended = s.t;
            if ((s.bits & kFeedGate) != 0) opened = true;
            else if (opened) ++closedScans;
        }
        EXPECT_TRUE(opened) << "fine material was fed";
        EXPECT_EQ(closedScans > 0, c.pauses) << closedScans << " scans with the gate paused";
        EXPECT_GE(samples.back().weight, 995 - 1) << "fine feeding ran to the target less the free fall";
        fineSeconds[c.aim] = ended - began;
    }
    EXPECT_LT(fineSeconds[1], 0.7 * fineSeconds[0])
        << "fine feeding took " << fineSeconds[1] << " s aiming and " << fineSeconds[0] << " s jogged";
}

TEST(DosingAim, InFlightLearningIsDampedAndBounded) {
    // 2-decimal admixture scale, 1-kg gravel scale; set points of a typical batch.
    struct Case {
        const char* intent;
        ScaleRecord scale;
        double nak, observed, setKg;
        double expected;
    };
    const Case cases[] = {
        {"half way to what was observed", scaleWithDecimals(0), 10, 16, 1000, 13},
        {"a large miss moves at most 2 % of the set point", scaleWithDecimals(0), 10, 200, 1000, 30},
        {"on a small set point at most two divisions", scaleWithDecimals(2), 0.02, 1.5, 0.5, 0.04},
        {"never below nothing: a hand that lifted material off the scale", scaleWithDecimals(0), 3, -40, 1000, 0},
        {"never above a tenth of the bin's set point", scaleWithDecimals(0), 99, 400, 1000, 100},
        {"rounded to the scale's decimals", scaleWithDecimals(1), 1.0, 1.33, 500, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        EXPECT_DOUBLE_EQ(learnedInFlight(c.scale, c.nak, c.observed, c.setKg), c.expected);
    }
}

TEST(DosingAim, TopUpOnlyWhenBelowTargetAndBandCentre) {
    const ScaleRecord scale = scaleWithDecimals(0);
    // Target 1000 kg, band 980..1020 (centre 1000), and a lopsided band 990..1040 (centre 1015).
    EXPECT_TRUE(wantsTopUp(scale, 990, 1000, 980, 1020));
    EXPECT_FALSE(wantsTopUp(scale, 999.6, 1000, 980, 1020)) << "within half a division";
    EXPECT_FALSE(wantsTopUp(scale, 1003, 1000, 990, 1040)) << "above the target";
    EXPECT_FALSE(wantsTopUp(scale, 995, 1000, 940, 1020)) << "above a low band's centre (980)";
}

// A scale aiming at 1000 kg on a slow gate whose free fall (15 kg) is set far too large,
// so that it ends short inside its ±2 % band and tops up; `jogOnS` is how long a jog may
// stay open.
ControlRig::PlantTweak shortOfTarget(float jogOnS) {
    return [jogOnS](Plant& p) {
        p.scales[1].AimSet = 1;
        p.dosingSteps[1].Mige[1] = 50;
        p.dosingSteps[1].Nak[1] = 15;
        p.dosingSteps[1].JOn[1] = jogOnS;
        p.dosingSteps[1].JOff[1] = 0.6F;
        p.bins[1].UnderRange = 2;
        p.bins[1].OverRange = 2;
    };
}

// A weighing whose free fall is set far too large ends well short of the target but
// inside the band; the scale tops it up with jogs towards the set point, and learns a
// smaller free fall for the next batch.
TEST(DosingAim, ALowResultInsideTheBandIsToppedUpAndTheFreeFallLearned) {
    ControlRig rig(shortOfTarget(0.1F), [](SimPlantConfig& config) { ControlRig::slowGates(config, 1, 60, 10, 0.3); });
    rig.setPoint(1, 1000);
    rig.startWeighing();
    const auto samples = rig.trace(1, [&] { return rig.step(1) == Step::Weighed; }, 240);
    ASSERT_EQ(rig.step(1), Step::Weighed);

    bool toppedUp = false;
    for (const ScanSample& s : samples) toppedUp = toppedUp || s.step == Step::TopUp;
    EXPECT_TRUE(toppedUp) << "the settled result went to the top-up jogs";
    const double actual = rig.plant.planned[1].ActKg[1];
    // The fine feed shut at 985 kg; the jogs bring it to the set point within the
    // load cell's noise (a kilogram either way on this scale), far from the band's edge.
    EXPECT_GE(actual, 997) << "topped up to the set point, not left near the edge of the band";
    EXPECT_LE(actual, 1020);
    EXPECT_LT(rig.plant.dosingSteps[1].Nak[1], 15) << "the free fall follows the smaller amount in flight";
    EXPECT_TRUE(rig.plant.AlarmQueue.empty());
}

TEST(DosingAim, FineFlowIsMeasuredOverTheLaterHalfOfTheFeeding) {
    struct Case {
        const char* intent;
        double seconds;    // length of the fine feeding, sampled every 30 ms
        double landingS;   // coarse material still landing at the start, at 30 kg/s
        double expected;   // kg/s
    };
    const Case cases[] = {
        {"a steady 4 kg/s", 3.0, 0, 4.0},
        {"the coarse feed's material landing at the start does not count", 3.0, 0.5, 4.0},
        {"too short to tell", 0.5, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        FineFlow flow;
        flow.restart();
        double w = 900;
        for (double t = 0; t <= c.seconds + 1e-9; t += 0.03) {
            flow.add(100 + t, std::floor(w));  // a scale of whole kilograms
            w += (t < c.landingS ? 30 : 4) * 0.03;
        }
        EXPECT_NEAR(flow.rateKgS(), c.expected, 0.25);
    }
}

TEST(DosingAim, AJogHasInFlightWhatItLetOutAndWaitsUntilItLanded) {
    // In flight: a jog shorter than the fall carries what it let out, a long one the free fall.
    EXPECT_DOUBLE_EQ(jogInFlightKg(4, 0.25, 2), 1.0);
    EXPECT_DOUBLE_EQ(jogInFlightKg(4, 2.0, 2), 2.0);
    EXPECT_DOUBLE_EQ(jogInFlightKg(0, 0.03, 2), 2.0) << "no measured flow: the free fall stands for it";

    TopUpState topUp;
    topUp.jogStartKg = 1490;
    topUp.jogReleasedKg = 10;
    struct Case {
        const char* intent;
        double weight, sinceShut;
        bool landed;
    };
    const Case cases[] = {
        {"within the off time", 1500, 0.3, false},
        {"off time over, but the jog is still falling", 1491, 0.6, false},
        {"off time over and most of it has landed", 1495, 0.6, true},
        {"the settle time ends the wait whatever the weight says", 1490, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        EXPECT_EQ(jogLanded(topUp, c.weight, c.sinceShut, 0.5, 2.0, 1.0), c.landed);
    }
}

// A result 12 kg short, with jogs that may stay open a second: each jog is sized to what
// is missing from the flow measured while the bin poured, so two or three jogs bring it
// to the set point, not dozens of one-scan jogs shut at once because the free fall of a
// steady flow (15 kg) is larger than what is missing.
TEST(DosingAim, TopUpJogsAreSizedToWhatIsMissing) {
    ControlRig rig(shortOfTarget(1.0F), [](SimPlantConfig& config) { ControlRig::slowGates(config, 1, 60, 10, 0.3); });
    rig.setPoint(1, 1000);
    rig.startWeighing();
    const auto samples = rig.trace(1, [&] { return rig.step(1) == Step::Weighed; }, 240);
    ASSERT_EQ(rig.step(1), Step::Weighed);

    constexpr int kFeedGate = 1 << (kFeedGateBit - 1);
    int jogs = 0;
    int gateBefore = 0;
    double topUpS = 0;
    for (const ScanSample& s : samples) {
        const int gate = s.bits & kFeedGate;
        if (s.step == Step::TopUp) {
            topUpS += 0.03;
            if (gate != 0 && gateBefore == 0) ++jogs;
        }
        gateBefore = s.step == Step::TopUp ? gate : 0;
    }
    EXPECT_GE(jogs, 1);
    EXPECT_LE(jogs, 3) << "top-up took " << topUpS << " s";
    const double actual = rig.plant.planned[1].ActKg[1];
    EXPECT_GE(actual, 997);
    EXPECT_LE(actual, 1005) << "sized jogs do not overshoot";
    EXPECT_TRUE(rig.plant.AlarmQueue.empty());
}

// Free fall set wrong both ways; after a few batches of one order on the simulated
// plant it has found the material in flight and every later batch lands near its set point.
TEST(DosingAim, LearningConvergesFromAWrongFreeFallWithinAFewBatches) {
    for (const float startNak : {0.0F, 40.0F}) {
        SCOPED_TRACE("gravel G1 free fall starting at " + formatNumber(startNak, "0"));
        DischargeRig rig([&](Plant& p) {
            for (int s = 1; s <= p.ScaleCount; ++s) p.scales[s].AimSet = 1;
            p.dosingSteps[1].Nak[1] = startNak;
            p.settings.Limits[2] = 30;  // door time: a 2.5 m³ batch needs about 20 s to leave
        });
        rig.storeDesign(2524, "25-24-150", 40, 2.5);
        rig.queueOrder(1, 2524, "25-24-150", 12.5F, 1234);
        ASSERT_EQ(rig.planHead().batchCount, 5);
        rig.pressWeighingStart();

        std::vector<double> errorsPct;
        std::vector<double> naks;
        int seenBatch = 0;
        Step before = Step::Idle;
        rig.runUntil(
            [&] {
                // G1's result is recorded in the scan that leaves the final check.
                const ScaleRecord& g = rig.plant.scales[1];
                const bool recorded = before == Step::FinalCheck && g.step != Step::FinalCheck;
                before = g.step;
                if (recorded && g.CurBatch > seenBatch) {
                    seenBatch = g.CurBatch;
                    const double set = rig.plant.planned[g.CurBatch].SetKg[1];
                    errorsPct.push_back((rig.plant.planned[g.CurBatch].ActKg[1] - set) / set * 100);
                    naks.push_back(rig.plant.dosingSteps[1].Nak[1]);
                }
                return seenBatch == 5;
            },
            1800);
        ASSERT_EQ(errorsPct.size(), 5u);
        std::string trail;
        for (std::size_t i = 0; i < naks.size(); ++i) {
            trail += formatNumber(naks[i], "0") + " (" + formatNumber(errorsPct[i], "0.00") + " %) ";
        }
        SCOPED_TRACE("free fall (error) after each batch: " + trail);
        for (std::size_t i = 2; i < errorsPct.size(); ++i) {
            EXPECT_LT(std::abs(errorsPct[i]), 0.5) << "batch " << i + 1 << " lands near its set point";
        }
        EXPECT_LT(std::abs(naks[4] - naks[3]), 3) << "the free fall has settled";
        EXPECT_TRUE(rig.plant.AlarmQueue.empty());
    }
}

}  // namespace
}  // namespace kelmar
