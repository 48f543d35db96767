// A planned order weighed on the simulated plant with dosing values that suit
// its gates: every bin of the first batch must end within its tolerances, with
// no alarm on the way. The table of set points and errors goes to the test output.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "control/control_rig.h"
#include "core/composition.h"
#include "core/format.h"
#include "orders/order_set.h"

namespace kelmar {
namespace {

using testing::ControlRig;

// kg per m³ of a 25-24-150 mix on the typical plant's bins.
const std::map<int, double> kDesign = {
    {1, 520}, {2, 480}, {6, 420}, {7, 380}, {11, 280}, {12, 50}, {16, 170}, {21, 2.8}, {22, 1.4}, {23, 0.7},
};

// The design row as the design store keeps it: the quantities of bins in use in
// their scale's decimals, five characters each.
DesignRow designRow(const Plant& plant) {
    std::string quantities;
    for (int b = 1; b <= kBinCount; ++b) {
        std::string field = "00000";
        if (plant.bins[b].BnSe != 0) {
            const auto it = kDesign.find(b);
            const double q = it == kDesign.end() ? 0.0 : it->second;
            field = alignRight(formatNumber(q, weightPattern(plant.scales[plant.bins[b].BnSc].Pnt)), "@@@@@");
        }
        quantities = setPackedField(quantities, b, 5, field);
    }
    return DesignRow{"2524", "1", "25-24-150", "40", "0", "2.5", quantities};
}

TEST(BatchAccuracy, EveryBinOfAPlannedBatchEndsWithinItsTolerances) {
    for (const std::uint32_t seed : {7u, 11u, 23u}) {
        SCOPED_TRACE("plant seed " + std::to_string(seed));
        ControlRig rig({}, {}, seed);
        Plant& plant = rig.plant;
        plant.designTable.push_back(designRow(plant));
        plant.orders[1] = OrderEntry{2524, "25-24-150", 5.0F, 1234, "현장", ""};
        PlanningContext planning{plant, rig.mimic, rig.clock, [&](int row) { rig.io.TenKeyLedOutPut(row); }};
        const PlanReport report = OrderSet(planning);
        ASSERT_EQ(report.outcome, PlanOutcome::Planned);
        ASSERT_EQ(report.batchCount, 2);

        rig.startWeighing(plant.scales[1].BatchTotal);
        bool alarmSeen = false;
        const bool weighed = rig.runUntil(
            [&] {
                alarmSeen = alarmSeen || !plant.AlarmQueue.empty();
                return rig.allAtLeast(Step::Weighed);
            },
            180);
        EXPECT_TRUE(weighed) << "every scale finished weighing batch 1";
        EXPECT_FALSE(alarmSeen) << "no alarm on the way: " << plant.AlarmQueue;

        // A scale weighs its bins one on top of the other and checks each against the
        // cumulative target with that bin's ranges; the per-bin error is shown beside it.
        std::ostringstream table;
        table << "seed " << seed << "  bin scale      set   actual    error  error %   cum.set  cum.act  cum.err %  allowed %\n";
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            const ScaleRecord& scale = plant.scales[s];
            const BatchRecord& record = plant.isGsScale(s) ? plant.planned[1] : plant.discharged[1];
            const std::string_view pattern = weightPattern(scale.Pnt);
            double cumulativeSet = 0, cumulativeActual = 0;
            for (int j = 1; j <= scale.BinCount; ++j) {
                const int b = binAtPosition(plant, s, j);
                const double set = plant.planned[1].SetKg[b];
                if (set <= 0) continue;
                const double actual = record.ActKg[b];
                cumulativeSet += set;
                cumulativeActual += actual;
                const double cumulativeErrorPct = (cumulativeActual - cumulativeSet) / cumulativeSet * 100.0;
                table << "        " << alignRight(binName(b), 4) << alignRight(formatNumber(s, "0"), 5)
                      << alignRight(formatNumber(set, pattern), 9) << alignRight(formatNumber(actual, pattern), 9)
                      << alignRight(formatNumber(actual - set, pattern), 9)
                      << alignRight(formatNumber((actual - set) / set * 100.0, "0.00"), 9)
                      << alignRight(formatNumber(cumulativeSet, pattern), 10)
                      << alignRight(formatNumber(cumulativeActual, pattern), 9)
                      << alignRight(formatNumber(cumulativeErrorPct, "0.00"), 11) << "   -"
                      << formatNumber(plant.bins[b].UnderRange, "0.0") << " +"
                      << formatNumber(plant.bins[b].OverRange, "0.0") << "\n";
                const double lower = cumulativeSet - cumulativeSet * plant.bins[b].UnderRange / 100.0;
                const double upper = cumulativeSet + cumulativeSet * plant.bins[b].OverRange / 100.0;
                EXPECT_GE(cumulativeActual, lower - 1e-6) << binName(b);
                EXPECT_LE(cumulativeActual, upper + 1e-6) << binName(b);
            }
        }
        std::cout << table.str();
    }
}

}  // namespace
}  // namespace kelmar
