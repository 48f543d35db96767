/*
 * Checks the weighing sequencer's step machine for each scale on the simulated plant: where coarse
 * and fine feed stop, how jogging pulses the feed gate, which dosing row learns the free fall, how
 * a reading below zero is recorded, and how two bins share one scale. Most tests use rig.trace,
 * which records one ScanSample per scan (time, step, weight, output bits) until a condition holds.
 * inState and transition then pick samples out of that run. slowGates changes the simulated gates
 * of a scale through SimPlantConfig before the rig starts.
 */
#include "control/weighing_sequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_rig.h"
#include "core/format.h"
#include "io/acquisition.h"

namespace kelmar {
namespace {

using testing::ControlRig;
using testing::ScanSample;

// Output bytes of a scale's row (gate 1 selected): bit 4 busy, 5 fine, 6 coarse, 7 feed gate.
constexpr int kGate1 = 1;
// These combine into the bytes the tests expect: 1 | 8 | 32 | 64 = 105 while coarse feeding, 1 | 8
// | 16 = 25 when fine feed starts with the gate shut, and 1 | 8 = 9 while settling.
constexpr int kBusy = 8, kFine = 16, kCoarse = 32, kFeedGate = 64;

// The samples of one state, in order.
std::vector<ScanSample> inState(const std::vector<ScanSample>& samples, Step state) {
    // The samples stay in scan order, and the vector is empty if the scale never entered the
    // state.
    std::vector<ScanSample> out;
    for (const ScanSample& s : samples) {
        if (s.step == state) out.push_back(s);
    }
    return out;
}

// The sample of the scan that left `from` for `to`; empty sample when it never happened.
ScanSample transition(const std::vector<ScanSample>& samples, Step from, Step to) {
    // Starting at 1 lets each sample be compared with the scan before it; only the first such
    // transition is returned.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1].step == from && samples[i].step == to) return samples[i];
    }
    return {};
}

// With a 1000 kg target, Mige 50 and Nak 20 put the coarse cut at 1000 − 50 − 20 = 930 and the
// fine cut at 1000 − 20 = 980. A 1 % under range gives a lower limit of 990. Mige 5 and Nak 2
// alone would give cuts of 993 and 998, but both feeds stop at 990 first.
TEST(WeighingSequencer, CoarseAndFineFeedStopAtTheirCutOffs) {
    struct Case {
        const char* intent;
        float mige, nak, underPct;
        double coarseCut, fineCut;
    };
    const Case cases[] = {
        {"coarse stops at target less fine amount and free fall, fine at target less free fall", 50, 20, 0, 930,
         980},
        {"a 1 % under-weigh range stops both feeds at 990 whatever the amounts say", 0, 0, 1, 990, 990},
        {"the lower limit comes before small amounts", 5, 2, 1, 990, 990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig(
            [&](Plant& p) {
                p.dosingSteps[1].Mige[1] = c.mige;
                p.dosingSteps[1].Nak[1] = c.nak;
                p.bins[1].UnderRange = c.underPct;
                p.bins[1].OverRange = 5;
            },
            [](SimPlantConfig& config) { ControlRig::slowGates(config, 1); });
        rig.setPoint(1, 1000);
        rig.startWeighing();
        // The trace ends at the first scan whose step ranks at or beyond SettleFeed, using
        // stepTenths as the order of steps.
        const auto samples = rig.trace(1, [&] { return stepTenths(rig.step(1)) >= stepTenths(Step::SettleFeed); }, 120);

        const std::vector<ScanSample> coarse = inState(samples, Step::Coarse);
        ASSERT_FALSE(coarse.empty());
        for (const ScanSample& s : coarse) {
            EXPECT_LT(s.weight, c.coarseCut) << "still coarse at " << s.t << " s";
            EXPECT_EQ(s.bits, kGate1 | kBusy | kCoarse | kFeedGate);
        }
        const ScanSample toFine = transition(samples, Step::Coarse, Step::Fine);
        EXPECT_GE(toFine.weight, c.coarseCut);
        EXPECT_EQ(toFine.bits, kGate1 | kBusy | kFine) << "fine feed starts with the gate shut";

        // Every scan that found the scale fine feeding and left it there saw less than the cut.
        const std::vector<ScanSample> fine = inState(samples, Step::Fine);
        // fine[0] is the scan that entered fine on a weight that already passed the coarse cut, so
        // the check starts with the scans after it.
        for (std::size_t i = 1; i < fine.size(); ++i) EXPECT_LT(fine[i].weight, c.fineCut) << fine[i].t;
        const ScanSample settled = samples.back();
        EXPECT_EQ(settled.step, Step::SettleFeed);
        EXPECT_GE(settled.weight, c.fineCut);
        EXPECT_EQ(settled.bits, kGate1 | kBusy) << "every feed output off while settling";
    }
}

// Mige 300 leaves a long fine phase, enough for at least three 0.3 s pulses with 0.6 s pauses.
// Each time is measured between the scans on which the feed-gate bit rose and fell.
TEST(WeighingSequencer, JoggingPulsesTheFeedGateWithTheBinsOnAndOffTimes) {
    ControlRig rig(
        [](Plant& p) {
            p.dosingSteps[1].Mige[1] = 300;
            p.dosingSteps[1].JOn[1] = 0.3F;
            p.dosingSteps[1].JOff[1] = 0.6F;
        },
        [](SimPlantConfig& config) { ControlRig::slowGates(config, 1, 60, 5); });
    rig.setPoint(1, 1000);
    rig.startWeighing();
    ASSERT_TRUE(rig.runUntil([&] { return rig.step(1) == Step::Fine; }, 60));
    const auto samples = rig.trace(1, [&] { return rig.step(1) != Step::Fine; }, 6);

    // Times at which the gate opened and shut while fine feeding.
    std::vector<double> opened, shut;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool was = samples[i - 1].bits & kFeedGate, is = samples[i].bits & kFeedGate;
        if (!was && is) opened.push_back(samples[i].t);
        if (was && !is) shut.push_back(samples[i].t);
    }
    ASSERT_GE(opened.size(), 3u);
    ASSERT_GE(shut.size(), 3u);
    // Pulse i runs from opened[i] to shut[i] and pause i from shut[i] to opened[i+1]; the bound
    // keeps only complete pairs.
    for (std::size_t i = 0; i + 1 < opened.size() && i < shut.size(); ++i) {
        const double on = shut[i] - opened[i];
        const double off = opened[i + 1] - shut[i];
        EXPECT_NEAR(on, 0.3, 0.031) << "pulse " << i;
        EXPECT_NEAR(off, 0.6, 0.031) << "pause " << i;
    }
}

// Only dosing row 1 holds the real amounts, and rows 2 and up hold values that would stop feed
// much earlier. Tolerances of 0.5 % around 1000 give a window of 995 to 1005. The learned Nak
// becomes 10 × 1.3 = 13 after an over-weigh and 10 × 0.7 = 7 after an under-weigh, and stays 10
// with AutoNak off.
TEST(WeighingSequencer, FreeFallIsLearnedInTheFirstDosingRowOnly) {
    struct Case {
        const char* intent;
        int autoNak;
        float mige;
        float expectedNak;
        Step after;
    };
    // A free fall of 10 kg against gates with 30 kg in flight ends over the target,
    // against 3 kg in flight under it.
    const Case cases[] = {
        {"over-weigh: the free fall grows by 30 %", 1, 0, 13, Step::FinalCheck},
        {"under-weigh: it shrinks by 30 % and the scale tops up", 1, 100, 7, Step::TopUp},
        {"learning off: it stays", 0, 0, 10, Step::FinalCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig(
            [&](Plant& p) {
                for (int row = 2; row <= kDosingRows; ++row) {
                    p.dosingSteps[row].Mige[1] = 500;  // would stop coarse feed at 490 if it were used
                    p.dosingSteps[row].Nak[1] = 99;
                }
                p.dosingSteps[1].Mige[1] = c.mige;
                p.dosingSteps[1].Nak[1] = 10;
                p.bins[1].OverRange = 0.5F;
                p.bins[1].UnderRange = 0.5F;
                p.scales[1].AutoNak = c.autoNak;
            },
            [](SimPlantConfig& config) { ControlRig::slowGates(config, 1, 100, 10); });
        rig.setPoint(1, 1000);
        rig.startWeighing();
        const auto samples = rig.trace(
            1, [&] { return rig.step(1) == Step::TopUp || rig.step(1) == Step::FinalCheck; }, 120);
        // Row 1 puts the coarse cut at 1000 − 0 − 10 = 990, or at 890 with Mige 100, well above
        // what the other rows would give.
        EXPECT_GE(transition(samples, Step::Coarse, Step::Fine).weight, 1000 - c.mige - 10) << "row 1 dosed it";
        EXPECT_EQ(rig.step(1), c.after);
        EXPECT_FLOAT_EQ(rig.plant.dosingSteps[1].Nak[1], c.expectedNak);
        // CurNak is the free fall the bin started with, so learning changes only the dosing table
        // and not the bin being weighed.
        EXPECT_FLOAT_EQ(rig.plant.scales[1].CurNak, 10) << "the bin under way keeps the value it started with";
        for (int row = 2; row <= kDosingRows; ++row) EXPECT_FLOAT_EQ(rig.plant.dosingSteps[row].Nak[1], 99);
    }
}

// A dead load cell reads a count of 0, and the zero offset set from grossWeight(scale, 0) + 2
// makes that read −2 kg. A forced completion followed by A' GO RESET then records the settled
// value, with option 78 avoiding the under-weigh alarm. Pnt 1 and Enkg 5 give scale 2 its 0.5 kg
// division.
TEST(WeighingSequencer, AnActualBelowNothingCountsOneDivisionOnGsAndZeroOnCwa) {
    struct Case {
        const char* intent;
        int scale;
        int bin;
        float expected;
    };
    const Case cases[] = {
        {"G.S scale in whole kg", 1, 1, 1.0F},
        {"G.S scale in steps of 0.5 kg", 2, 2, 0.5F},
        {"C.W.A scale", 5, 11, 0.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig([](Plant& p) {
            p.scales[2].Pnt = 1;
            p.scales[2].Enkg = 5;
            p.settings.Options[78] = 1;  // record the settled weight without an under-weigh alarm
        });
        // A dead load cell reads a steady count of 0; the offset puts that at -2 kg.
        rig.card.plant().faults().deadLoadCell[c.scale] = true;
        ScaleRecord& scale = rig.plant.scales[c.scale];
        scale.ZeroOffset = static_cast<float>(grossWeight(scale, 0) + 2);
        rig.setPoint(c.bin, 100);
        // CwaGo on batch 1 lets the C.W.A scale of the third case start alongside the G.S scales.
        rig.plant.planned[1].CwaGo = 1;  // the G.S group has started batch 1
        rig.startWeighing();

        ASSERT_TRUE(rig.runUntil([&] { return rig.step(c.scale) == Step::Coarse; }, 5));
        EXPECT_DOUBLE_EQ(rig.weight(c.scale), -2.0);
        ASSERT_TRUE(rig.sequencer.forceComplete(c.scale));
        rig.scanOnce();
        rig.alarms.aGoReset();
        ASSERT_TRUE(rig.runUntil([&] { return rig.step(c.scale) == Step::Weighed; }, 10));
        // Scales numbered up to GsScaleCount record into the planned batch, and any scale above it
        // into the discharged batch.
        const BatchRecord& record = c.scale <= rig.plant.GsScaleCount ? rig.plant.planned[1] : rig.plant.discharged[1];
        EXPECT_FLOAT_EQ(record.ActKg[c.bin], c.expected);
    }
}

// Bin 3 joins bin 1 on scale 1. The second bin weighs to the running total, so ShownSet and the
// mimic show, for example, 600 + 300 = 900. Its actual is the total less the first bin's: readings
// of 601 and 902 record 601 and 301.
TEST(WeighingSequencer, SecondBinWeighsToTheSumAndRecordsTheWeightLessTheFirst) {
    struct Case {
        const char* intent;
        int scale, first, second;
        float firstKg, secondKg;
    };
    const Case cases[] = {
        {"gravel G1 then G3 on a G.S scale", 1, 1, 3, 600, 300},
        {"cement C1 then C2 on a C.W.A scale", 5, 11, 12, 250, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        ControlRig rig([](Plant& p) {
            p.bins[3].BnSe = 1;  // G3 joins G1 on scale 1
            p.bins[3].BnSc = 1;
            p.dosingSteps[1].Mige[3] = 150;
            p.dosingSteps[1].Nak[3] = 10;
            p.bins[3].OverRange = 2;
            p.bins[3].UnderRange = 2;
        });
        rig.setPoint(c.first, c.firstKg);
        rig.setPoint(c.second, c.secondKg);
        rig.plant.planned[1].CwaGo = 1;
        rig.startWeighing();
        ScaleRecord& scale = rig.plant.scales[c.scale];
        std::vector<double> recorded;  // the weight of each scan that recorded a bin
        double shownForSecond = 0;
        std::string textForSecond;
        for (int scan = 0; scan < 3000 && scale.step != Step::Weighed; ++scan) {
            const Step before = scale.step;
            rig.scanOnce();
            // A bin's weight is taken on the scan that goes from FinalCheck back to SelectBin, the
            // point at which its actual is recorded.
            if (before == Step::FinalCheck && scale.step == Step::SelectBin) recorded.push_back(rig.weight(c.scale));
            if (scale.CurBin == 2 && scale.step == Step::Coarse && textForSecond.empty()) {
                shownForSecond = scale.ShownSet;
                textForSecond = rig.mimic.scales[c.scale].setValue.text;
            }
        }
        ASSERT_EQ(scale.step, Step::Weighed) << "both bins within tolerance";
        ASSERT_EQ(recorded.size(), 2u);
        const float total = c.firstKg + c.secondKg;
        EXPECT_FLOAT_EQ(shownForSecond, total);
        EXPECT_EQ(textForSecond, alignRight(formatNumber(total, "0"), "@@@@@"));
        const BatchRecord& record = c.scale <= rig.plant.GsScaleCount ? rig.plant.planned[1] : rig.plant.discharged[1];
        EXPECT_FLOAT_EQ(record.ActKg[c.first], static_cast<float>(recorded[0]));
        EXPECT_FLOAT_EQ(record.ActKg[c.second], static_cast<float>(recorded[1] - recorded[0]));
        EXPECT_EQ(scale.Activity, 2) << "weighed";
    }
}

}  // namespace
}  // namespace kelmar
