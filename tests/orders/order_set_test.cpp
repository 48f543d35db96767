/*
 * Checks the planning of the head order into batch records, through a table of PlanCase entries
 * and a few whole-plan tests. Each case arranges designs, settings and an order on a fresh
 * PlanningFixture. A text snapshot of everything planning may touch is taken, then f.plan() runs,
 * and the case checks the PlanReport against the planned rows, scales, bins and mimic. Refused and
 * unknown-design runs compare the snapshot to show the earlier plan survives. The later tests
 * cover one plan in every field, skipped steps, duplicate refusal alarms and the panel lamp
 * written through IoImage.
 */
#include "orders/order_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/io_image.h"
#include "orders/planning_fixture.h"
#include "support/recording_card.h"

namespace kelmar {
namespace {

using testing::PlanningFixture;

// Per-m³ quantities keyed by bin number: bins 1, 6, 11, 16 and 21, named G1, S1, C1, W1 and AD1 in
// the tests below.
const std::map<int, double> kDesign25 = {{1, 1000}, {6, 800}, {11, 330}, {16, 150}, {21, 1.65}};

// Everything a planning run may change, as text, to show that a run changed nothing.
std::string planState(const PlanningFixture& f) {
    // Fixed decimal formats turn the floats into text, so that two snapshots compare equal exactly
    // when every shown digit matches. The snapshot covers all planned rows, every scale's counters
    // and mimic texts, each bin's DesignQty and the whole material grid.
    std::string s;
    for (int i = 1; i <= kPlannedRows; ++i) {
        const BatchRecord& r = f.plant.planned[i];
        s += formatNumber(r.SN, "0") + "|" + r.Na + "|" + formatNumber(r.M3, "0.00") + "|";
        for (int b = 1; b <= 30; ++b) s += formatNumber(r.SetKg[b], "0.00") + "," + formatNumber(r.CorrPerM3[b], "0.0") + ",";
        s += "\n";
    }
    for (int j = 1; j <= f.plant.ScaleCount; ++j) {
        const ScaleRecord& sc = f.plant.scales[j];
        s += formatNumber(sc.CurBatch, "0") + "/" + formatNumber(sc.BatchTotal, "0") + " " +
             f.mimic.scales[j].setValue.text + " " + f.mimic.scales[j].materialName.text + ";";
    }
    for (int b = 1; b <= kBinCount; ++b) s += formatNumber(f.plant.bins[b].DesignQty, "0.00") + ",";
    for (const auto& row : f.mimic.materialGrid.cells) {
        for (const auto& cell : row) s += cell + "|";
    }
    return s;
}

// name becomes the test's name, arrange runs before the snapshot, and check receives that snapshot
// as before.
struct PlanCase {
    const char* name;
    std::function<void(PlanningFixture&)> arrange;
    std::function<void(const PlanningFixture&, const PlanReport&, const std::string& before)> check;
};

// The batch summary has two rows, each with a size and a count shown twice. A plan whose batches
// are all one size leaves the second row blank with a blank count.
void expectSummary(const PlanningFixture& f, const char* size1, const char* count1, const char* size2,
                   const char* count2) {
    const GridView& g = f.mimic.batchSummary;
    EXPECT_EQ(g.at(1, 0), size1);
    EXPECT_EQ(g.at(1, 1), count1);
    EXPECT_EQ(g.at(1, 2), count1);
    EXPECT_EQ(g.at(2, 0), size2);
    EXPECT_EQ(g.at(2, 1), count2);
    EXPECT_EQ(g.at(2, 2), count2);
}

// Asserts the plan succeeded with the given batch sizes in order, and that every scale starts at
// batch 1 of the new total.
void expectBatches(const PlanningFixture& f, const PlanReport& r, std::vector<float> sizes) {
    ASSERT_EQ(r.outcome, PlanOutcome::Planned);
    ASSERT_EQ(r.batchCount, static_cast<int>(sizes.size()));
    for (int i = 1; i <= r.batchCount; ++i) EXPECT_FLOAT_EQ(f.plant.planned[i].M3, sizes[i - 1]) << "batch " << i;
    for (int j = 1; j <= f.plant.ScaleCount; ++j) {
        EXPECT_EQ(f.plant.scales[j].BatchTotal, r.batchCount);
        EXPECT_EQ(f.plant.scales[j].CurBatch, 1);
    }
}

// Plans a good order first, so that a run that must change nothing has a plan to keep.
void planEarlierOrder(PlanningFixture& f) {
    f.addDesign(25, "2.5", kDesign25);
    f.headOrder(25, 6.00f);
    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
}

// A refusal must leave the snapshot unchanged and put an alarm entry in front of the queue. The
// entry is the refusal number as two digits plus "00001": CapacityNotPositive gives "2200001", as
// the duplicate test below shows. It also shows the alarm text, clears Lamp[1][3] and writes lamp
// row 1 last.
void expectRefused(const PlanningFixture& f, const PlanReport& r, const std::string& before, PlanRefusal why) {
    EXPECT_EQ(r.outcome, PlanOutcome::Refused);
    EXPECT_EQ(r.refusal, why);
    EXPECT_EQ(planState(f), before) << "the previous plan must stay whole";
    const std::string entry = formatNumber(static_cast<int>(why), "00") + "00001";
    EXPECT_EQ(f.plant.AlarmQueue.substr(0, 7), entry);
    EXPECT_EQ(f.mimic.alarmMessage.text, planningAlarmText(static_cast<int>(why)));
    EXPECT_FALSE(f.mimic.alarmMessage.text.empty());
    EXPECT_EQ(f.plant.panel.Lamp[1][3], 0);
    EXPECT_EQ(f.lampRowsWritten.back(), 1);
}

const PlanCase kCases[] = {
    {"SixCubicMetresAtCapacity2_5GiveThreeEqualBatches",
     [](PlanningFixture& f) { f.addDesign(25, "2.5", kDesign25); f.headOrder(25, 6.00f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 6.00 / 2.5 is 2.4 and rounds up to 3 equal batches of 2.00 m³; C1 is 330 × 2.00 = 660
         // kg.
         expectBatches(f, r, {2.00f, 2.00f, 2.00f});
         expectSummary(f, "2.00", "3 회", "", "  회");
         EXPECT_FLOAT_EQ(f.plant.planned[3].SetKg[11], 660);
     }},
    {"SevenAtCapacity3PutsTheOddHundredthFirst",
     [](PlanningFixture& f) { f.addDesign(25, "3", kDesign25); f.headOrder(25, 7.00f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 700 hundredths over 3 batches is 233 with 1 left over. The odd hundredth goes to batch
         // 1, giving 2.34, 2.33 and 2.33.
         expectBatches(f, r, {2.34f, 2.33f, 2.33f});
         expectSummary(f, "2.34", "1 회", "2.33", "2 회");
         EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[11], 772);  // 772.2
         EXPECT_FLOAT_EQ(f.plant.planned[2].SetKg[11], 769);  // 768.9
     }},
    {"OneHundredthIsOneBatch",
     [](PlanningFixture& f) { f.addDesign(25, "3", kDesign25); f.headOrder(25, 0.01f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 330 × 0.01 is 3.3, which rounds to 3 kg.
         expectBatches(f, r, {0.01f});
         expectSummary(f, "0.01", "1 회", "", "  회");
         EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[11], 3);  // 3.3
     }},
    {"ExactlyTheCapacityIsOneBatchNotTwo",
     [](PlanningFixture& f) { f.addDesign(25, "3", kDesign25); f.headOrder(25, 3.00f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) { expectBatches(f, r, {3.00f}); }},
    {"AVolumeThatIsNotExactInBinaryKeepsItsHundredths",
     [](PlanningFixture& f) { f.addDesign(25, "3", kDesign25); f.headOrder(25, 0.29f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 0.29f is a little below 0.29 in binary, so truncating to hundredths would give 0.28.
         expectBatches(f, r, {0.29f});
         expectSummary(f, "0.29", "1 회", "", "  회");
     }},
    {"TwoCapacitiesOfAnInexactCapacityAreTwoBatches",  // 2.2 × 100 is 220.00000000000003 in binary
     [](PlanningFixture& f) { f.addDesign(25, "2.2", kDesign25); f.headOrder(25, 4.40f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) { expectBatches(f, r, {2.20f, 2.20f}); }},
    {"OneHundredthAboveAnInexactCapacityNeedsASecondBatch",
     [](PlanningFixture& f) { f.addDesign(25, "2.2", kDesign25); f.headOrder(25, 2.21f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 221 hundredths exceed 220, so 2 batches: 221 / 2 is 110 with 1 over, giving 1.11 and
         // 1.10.
         expectBatches(f, r, {1.11f, 1.10f});
         expectSummary(f, "1.11", "1 회", "1.10", "1 회");
     }},
    {"AHalfKilogramSetPointRoundsUp",  // 105 × 2.30 is 241.49999999999997 when the volume is taken in binary
     [](PlanningFixture& f) { f.addDesign(25, "3", {{11, 105}}); f.headOrder(25, 2.30f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 105 × 2.30 is 241.5 exactly, so the set point must round up to 242, not down from the
         // binary 241.4999….
         expectBatches(f, r, {2.30f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[11], 242);
         EXPECT_EQ(f.mimic.scales[3].setValue.text, "242");
     }},
    {"GradingMovesUndersizeBetweenGravelAndSand",
     [](PlanningFixture& f) {
         f.addDesign(25, "3", kDesign25);
         f.headOrder(25, 1.00f);
         f.plant.aggregates.GravelGrading[1][1] = 5;
         f.plant.aggregates.SandGrading[1][1] = 2;
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // The two values solve 0.95·G + 0.02·S = 1000 and 0.05·G + 0.98·S = 800 (divisor 0.93).
         // The total stays 1800 and the water is untouched.
         expectBatches(f, r, {1.00f});
         const BatchRecord& b = f.plant.planned[1];
         EXPECT_FLOAT_EQ(b.CorrPerM3[1], 1037);  // 1036.56
         EXPECT_FLOAT_EQ(b.CorrPerM3[6], 763);   // 763.44
         EXPECT_FLOAT_EQ(b.CorrPerM3[1] + b.CorrPerM3[6], 1800);
         EXPECT_FLOAT_EQ(b.CorrPerM3[16], 150) << "grading alone brings no water";
         EXPECT_EQ(f.mimic.materialGrid.at(3, 1), "  1037   0   5   0   0   0   0");
     }},
    {"MoistureByMultiplication",
     [](PlanningFixture& f) {
         f.addDesign(25, "3", {{1, 1000}, {16, 150}});
         f.headOrder(25, 1.00f);
         f.plant.aggregates.GravelMoisture[1] = 4;
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 1000 × 1.04 is 1040 kg of wet gravel; the 40 kg it carries comes off the water, leaving
         // 110.
         expectBatches(f, r, {1.00f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[1], 1040);
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[16], 110);
     }},
    {"MoistureByDivision",
     [](PlanningFixture& f) {
         f.addDesign(25, "3", {{1, 1000}, {16, 150}});
         f.headOrder(25, 1.00f);
         f.plant.aggregates.GravelMoisture[1] = 4;
         f.plant.settings.Options[74] = 1;
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // Division gives 1000 / 0.96 = 1041.67, rounded to 1042; 150 − 41.67 is 108.33, rounded
         // to 108.
         expectBatches(f, r, {1.00f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[1], 1042);  // 1041.67
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[16], 108);
     }},
    {"CarriedWaterComesOffTheOnlyWaterBin",
     [](PlanningFixture& f) {
         f.addDesign(25, "3", {{1, 1000}, {16, 150}});
         f.headOrder(25, 1.00f);
         f.plant.aggregates.GravelMoisture[1] = 2.5f;  // 25 kg
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // All 25 kg of carried water comes off bin 16, and bin 17, absent from the design, stays
         // at 0.
         expectBatches(f, r, {1.00f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[16], 125);
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[17], 0);
     }},
    {"CarriedWaterIsSharedByTwoWaterBins",
     [](PlanningFixture& f) {
         f.addDesign(25, "3", {{1, 1000}, {16, 100}, {17, 50}});
         f.headOrder(25, 1.00f);
         f.plant.aggregates.GravelMoisture[1] = 3;  // 30 kg
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // The 30 kg is shared in the design's 100 : 50 ratio, 20 kg and 10 kg. DesignPerM3 keeps
         // the designed 100.
         expectBatches(f, r, {1.00f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[16], 80);
         EXPECT_FLOAT_EQ(f.plant.planned[1].CorrPerM3[17], 40);
         EXPECT_FLOAT_EQ(f.plant.planned[1].DesignPerM3[16], 100);
     }},
    {"WaterSplitSeventyPercentRoundsHalfUp",
     [](PlanningFixture& f) {
         f.addDesign(25, "3", {{11, 330}, {16, 155}}, "1");
         f.headOrder(25, 1.00f);
         f.plant.settings.Limits[8] = 70;
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // With the split on, 155 kg at 70 % is 108.5, rounded half up to 109, and bin 17 gets the
         // other 46.
         expectBatches(f, r, {1.00f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].DesignPerM3[16], 109);  // 108.5
         EXPECT_FLOAT_EQ(f.plant.planned[1].DesignPerM3[17], 46);
         EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[17], 46);
     }},
    {"ABinInUseWithBnSe2IsNotRounded",
     [](PlanningFixture& f) {
         f.assign(12, 3, 2);
         f.addDesign(25, "3", {{11, 330}, {12, 333}});
         f.headOrder(25, 2.34f);
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 333 × 2.34 is 779.22, kept unrounded for bin 12, while bin 11's 772.2 still rounds to
         // 772.
         expectBatches(f, r, {2.34f});
         EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[11], 772);
         EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[12], 779.22f);
         EXPECT_FLOAT_EQ(f.plant.planned[1].AuxKg[12], 779.22f);
     }},
    {"AnUnknownDesignChangesNothing",
     [](PlanningFixture& f) {
         planEarlierOrder(f);
         f.headOrder(77, 3.00f);
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string& before) {
         // Planning itself raises no alarm for an unknown design; it only leaves the earlier plan
         // and blanks the summary.
         EXPECT_EQ(r.outcome, PlanOutcome::UnknownDesign);
         EXPECT_EQ(planState(f), before);
         expectSummary(f, "", "  회", "", "  회");
         EXPECT_TRUE(f.plant.AlarmQueue.empty());
     }},
    {"ThirtyBatchesFitTheTable",
     [](PlanningFixture& f) { f.addDesign(31, "0.3", kDesign25); f.headOrder(31, 9.00f); },
     [](const PlanningFixture& f, const PlanReport& r, const std::string&) {
         // 9.00 / 0.3 is exactly 30 batches, the last of them 0.30 m³.
         EXPECT_EQ(r.batchCount, 30);
         EXPECT_FLOAT_EQ(f.plant.planned[30].M3, 0.30f);
     }},
    {"AnOrderOfThirtyOneBatchesIsRefused",
     [](PlanningFixture& f) {
         planEarlierOrder(f);
         f.addDesign(31, "0.3", kDesign25);
         f.headOrder(31, 9.30f);
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string& before) {
         // 9.30 / 0.3 needs 31 batches, one more than the plan holds, so the earlier plan must
         // stay.
         expectRefused(f, r, before, PlanRefusal::TooManyBatches);
     }},
    {"ADesignWithoutCapacityIsRefused",
     [](PlanningFixture& f) {
         planEarlierOrder(f);
         f.addDesign(40, "0", kDesign25);
         f.headOrder(40, 3.00f);
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string& before) {
         expectRefused(f, r, before, PlanRefusal::CapacityNotPositive);
     }},
    {"AnOrderWithoutVolumeIsRefused",
     [](PlanningFixture& f) {
         planEarlierOrder(f);
         f.headOrder(25, 0.004f);  // shown as 0.00
     },
     [](const PlanningFixture& f, const PlanReport& r, const std::string& before) {
         // 0.004 m³ is 0 hundredths, so there is nothing to batch.
         expectRefused(f, r, before, PlanRefusal::NoVolume);
     }},
};

// Makes gtest print a case by its name when a parameter appears in a failure message.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanningTable : public ::testing::TestWithParam<PlanCase> {};

// The snapshot is taken after arrange and before planning, so it holds the earlier plan where a
// case made one.
TEST_P(PlanningTable, Plans) {
    const PlanCase& c = GetParam();
    PlanningFixture f;
    c.arrange(f);
    const std::string before = planState(f);
    const PlanReport report = f.plan();
    c.check(f, report, before);
    // The streamed message is built only when the expectation fails, which is when skipped holds
    // at least one entry.
    EXPECT_TRUE(report.skipped.empty()) << report.skipped.front().message;
}

// Uses each case's name as the test name in place of its index.
INSTANTIATE_TEST_SUITE_P(Orders, PlanningTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole of one plan: every batch record, the scales, the bins, the mimic,
// the generator and the lamp.
TEST(OrderSet, PlansEveryBatchOfTheHeadOrder) {
    PlanningFixture f;
    f.addDesign(25, "3", {{1, 1000}, {2, 200}, {6, 800}, {11, 330}, {16, 150}, {21, 1.65}}, "0", "25-18.0-120 ");
    f.headOrder(25, 7.00f, 1234, "B현장");
    f.plant.aggregates.GravelMoisture[1] = 2;  // 20 kg of water
    f.plant.aggregates.SandMoisture[1] = 5;    // 40 kg
    f.plant.aggregates.SandGrading[1][4] = 3;  // against G4, which takes no part: shown, not applied
    // Row 4 lies beyond this three-batch order and must keep its stale value.
    f.plant.planned[4].M3 = 9.99f;             // left over from an earlier order
    // Resized to MaterialCount + 1 columns so that slot columns can be indexed from 1.
    f.mimic.materialGrid.resize(5, f.plant.MaterialCount + 1);
    f.mimic.materialGrid.at(3, 10) = "kept";   // AD1 has no aggregate text
    // The plan is expected to draw exactly 17 + 5 values. The generator's next draw after planning
    // must match a copy advanced that far.
    UniformRandom expectedRandom = f.plant.random;
    expectedRandom.discard(17 + 5);

    const PlanReport r = f.plan();
    ASSERT_EQ(r.outcome, PlanOutcome::Planned);
    EXPECT_TRUE(r.skipped.empty());
    ASSERT_EQ(r.batchCount, 3);

    // Worked from 2.34 m³ and 2.33 m³ batches: G1 1000 + 2 % is 1020, and 1020 × 2.34 is 2386.8,
    // giving 2387. S1 800 + 5 % is 840. W1 loses 20 + 40 kg, leaving 90. G2 carries no moisture,
    // and bin 7 is not in the design.
    const struct { int bin; float perM3, corrected, batch1, batch2; } bins[] = {
        {1, 1000, 1020, 2387, 2377},   // 2386.8, 2376.6
        {2, 200, 200, 468, 466},
        {6, 800, 840, 1966, 1957},     // 1965.6, 1957.2
        {11, 330, 330, 772, 769},
        {16, 150, 90, 211, 210},       // 150 − 60 carried; 210.6, 209.7
        {21, 1.65f, 1.65f, 3.86f, 3.84f},  // two decimals: 3.861, 3.8445
        {7, 0, 0, 0, 0},
    };
    // Every batch record must hold the same set value in SetKg, SetKgB, ActKg and AuxKg, and each
    // bin's DesignQty the corrected per-m³ value.
    for (const auto& b : bins) {
        SCOPED_TRACE(binName(b.bin));
        for (int i = 1; i <= 3; ++i) {
            const BatchRecord& rec = f.plant.planned[i];
            EXPECT_FLOAT_EQ(rec.DesignPerM3[b.bin], b.perM3);
            EXPECT_FLOAT_EQ(rec.CorrPerM3[b.bin], b.corrected);
            EXPECT_FLOAT_EQ(rec.SetKg[b.bin], i == 1 ? b.batch1 : b.batch2);
            EXPECT_EQ(rec.SetKgB[b.bin], rec.SetKg[b.bin]);
            EXPECT_EQ(rec.ActKg[b.bin], rec.SetKg[b.bin]);
            EXPECT_EQ(rec.AuxKg[b.bin], rec.SetKg[b.bin]);
        }
        EXPECT_FLOAT_EQ(f.plant.bins[b.bin].DesignQty, b.corrected);
    }

    const BatchRecord& last = f.plant.planned[3];
    EXPECT_EQ(last.SN, 25);
    EXPECT_EQ(last.Na, "25-18.0-120 ");
    EXPECT_EQ(last.Tp, "25-18.0-120 ");
    EXPECT_EQ(last.CN, 1234);
    EXPECT_EQ(last.Site, "B현장");
    EXPECT_EQ(last.MOS, f.plant.settings.Texts[19]);
    EXPECT_EQ(last.MOS2, f.plant.settings.Texts[19]);
    EXPECT_EQ(last.LpG2, "   5");
    EXPECT_EQ(last.LpS, "   2");
    EXPECT_FLOAT_EQ(last.LimitCopy, 4.5f);
    EXPECT_FLOAT_EQ(f.plant.planned[4].M3, 9.99f) << "rows above the order keep what they held";
    EXPECT_EQ(f.plant.aggregates.SandMoistureUsed[1], 5);

    // Row 1 holds the design, row 2 the corrected value, row 3 the design with its grading and
    // moisture figures, and row 4 batch 1's set value. A slot without aggregate text keeps what
    // row 3 held.
    const GridView& table = f.mimic.materialGrid;  // slots G1 G2 S1 S2 C1 C2 W1 W2 W3 AD1 AD2
    EXPECT_EQ(table.at(1, 1), "1000");
    EXPECT_EQ(table.at(2, 1), "1020");
    EXPECT_EQ(table.at(3, 1), "  1000   2   0   0   0   0   0");
    EXPECT_EQ(table.at(4, 1), "2387");
    EXPECT_EQ(table.at(3, 3), "   800   5   0   0   0   3   0");
    EXPECT_EQ(table.at(2, 7), "90");
    EXPECT_EQ(table.at(1, 10), "1.65");
    EXPECT_EQ(table.at(4, 10), "3.86");
    EXPECT_EQ(table.at(3, 10), "kept");

    const MimicScaleView& gravel = f.mimic.scales[1];
    EXPECT_EQ(gravel.materialName.text, "G1");
    EXPECT_EQ(gravel.setValue.text, "2387");
    EXPECT_EQ(gravel.currentMaterial, "2");
    // The gauge adds batch 1's unrounded G1 and G2 targets on scale 1 and multiplies by 1.5. The
    // second pointer shows the same value.
    EXPECT_DOUBLE_EQ(gravel.gaugeValue, (2386.8 + 468) * 1.5);
    EXPECT_DOUBLE_EQ(gravel.gaugeSecondPointer, gravel.gaugeValue);
    EXPECT_EQ(f.mimic.scales[5].materialName.text, "AD1");
    EXPECT_EQ(f.mimic.scales[5].setValue.text, "3.86");
    EXPECT_EQ(f.mimic.scales[5].currentMaterial, "1");

    EXPECT_EQ(f.plant.random.next(), expectedRandom.next());
    EXPECT_EQ(f.plant.panel.Lamp[1][3], 0);
    // The planning lamp row is written once, and Lamp[1][3] ends cleared.
    EXPECT_EQ(f.lampRowsWritten, std::vector<int>{1});
}

// The stale text, name and gauge on scale 5 must be replaced by the zero target even though no bin
// of that scale is planned.
TEST(OrderSet, AScaleWithNothingPlannedShowsItsZeroTarget) {
    PlanningFixture f;
    f.addDesign(25, "3", {{11, 330}});
    f.headOrder(25, 1.00f);
    f.mimic.scales[5].setValue.text = "9.99";
    f.mimic.scales[5].materialName.text = "AD2";
    f.mimic.scales[5].gaugeValue = 50;
    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
    EXPECT_EQ(f.mimic.scales[5].setValue.text, "0.00");
    EXPECT_EQ(f.mimic.scales[5].materialName.text, "");
    EXPECT_EQ(f.mimic.scales[5].currentMaterial, "0");
    EXPECT_EQ(f.mimic.scales[5].gaugeValue, 0);
}

// Grading percents of a pair that add up to 100 cannot be divided out: those
// bins are weighed as designed and bring no water off, and every other step
// still runs.
TEST(OrderSet, AnAggregateThatCannotBeGradedIsWeighedAsDesigned) {
    // The grading divisor is 1 − 0.60 − 0.40 = 0, against 0.93 in the 5 % and 2 % case. The report
    // lists two skipped steps, yet cement is still set, and the 4 % moisture takes no water off.
    PlanningFixture f;
    f.addDesign(25, "3", kDesign25);
    f.headOrder(25, 1.00f);
    f.plant.aggregates.GravelGrading[1][1] = 60;
    f.plant.aggregates.SandGrading[1][1] = 40;
    f.plant.aggregates.GravelMoisture[1] = 4;

    const PlanReport r = f.plan();
    ASSERT_EQ(r.outcome, PlanOutcome::Planned);
    EXPECT_EQ(r.skipped.size(), 2u);
    const BatchRecord& b = f.plant.planned[1];
    EXPECT_FLOAT_EQ(b.CorrPerM3[1], 1000);
    EXPECT_FLOAT_EQ(b.CorrPerM3[6], 800);
    EXPECT_FLOAT_EQ(b.CorrPerM3[16], 150);
    EXPECT_FLOAT_EQ(b.SetKg[11], 330);
    EXPECT_EQ(f.plant.panel.Lamp[1][3], 0);
}

// A bin whose scale number lies outside the scale table cannot be rounded by
// its scale's decimals; the water split that needs it is skipped and the rest
// of the plan stands.
TEST(OrderSet, AStepThatFailsIsSkippedAndTheNextRuns) {
    // Bin 16's scale number 40 lies outside the scale table. The 70 % water split cannot round
    // with it, so the designed 100 and 55 stay and the plan still summarises.
    PlanningFixture f;
    f.addDesign(25, "3", {{11, 330}, {16, 100}, {17, 55}}, "1");
    f.headOrder(25, 1.00f);
    f.plant.settings.Limits[8] = 70;
    f.plant.bins[16].BnSc = 40;

    const PlanReport r = f.plan();
    ASSERT_EQ(r.outcome, PlanOutcome::Planned);
    ASSERT_FALSE(r.skipped.empty());
    EXPECT_NE(r.skipped.front().message.find("water split"), std::string::npos) << r.skipped.front().message;
    EXPECT_FLOAT_EQ(f.plant.planned[1].DesignPerM3[16], 100) << "split skipped: design quantities kept";
    EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[17], 55);
    EXPECT_FLOAT_EQ(f.plant.planned[1].SetKg[11], 330);
    EXPECT_EQ(f.mimic.batchSummary.at(1, 0), "1.00");
}

// The queue already holds 2200001 behind another entry. Two refused runs must leave it there once,
// in front.
TEST(OrderSet, ARefusalAlreadyPendingIsNotQueuedTwice) {
    PlanningFixture f;
    f.addDesign(40, "0", kDesign25);
    f.headOrder(40, 3.00f);
    f.plant.AlarmQueue = "0106021";
    f.plan();
    f.plan();
    EXPECT_EQ(f.plant.AlarmQueue, "2200001" "0106021");
}

// Wired to the panel as the program wires it: the planning lamp goes out on the
// keypad and the other lamps of the row stay as they were.
TEST(OrderSet, ThePlanningLampGoesOutOnThePanel) {
    // The lamp writer is routed to the keypad output of a real IoImage over a recording card.
    // Lamp[1][5] is lit beforehand, so the last card write must carry it while the planning lamp
    // goes out.
    PlanningFixture f;
    f.addDesign(25, "3", kDesign25);
    f.headOrder(25, 3.00f);
    f.plant.IoEnabled = 1;
    testing::RecordingCard card;
    CardAccess access{&card, f.plant.IoEnabled};
    MainScreenView mainScreen;
    IoImage io{f.plant, access, f.clock, f.mimic, mainScreen};
    f.ctx.writeLampRow = [&io](int row) { io.TenKeyLedOutPut(row); };
    f.plant.panel.Lamp[1][5] = 1;  // an alarm is pending

    ASSERT_EQ(f.plan().outcome, PlanOutcome::Planned);
    ASSERT_FALSE(card.calls.empty());
    EXPECT_EQ(card.calls.back(), (testing::CardCall{"write", 96, 16, 120}));
}

}  // namespace
}  // namespace kelmar
