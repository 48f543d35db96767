// The automatic cycle from the weighing start to the truck on the simulated
// plant: two orders from a stored design, the first of three batches, the
// second of one, stored, logged and printed, with the truck total of each order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/discharge_rig.h"
#include "records/batch_log.h"
#include "support/golden.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

// The truck total lines ("Car'T") of a printout, in order.
std::vector<std::string> truckTotalLines(const std::string& printout) {
    std::vector<std::string> found;
    std::istringstream lines(printout);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Car'T") != std::string::npos) found.push_back(line);
    }
    return found;
}

// True when `line` shows, left to right, the summed volume and, per material slot,
// the summed weighed values of the stored rows first..last in their scale's decimals.
// (The columns of a truck total may touch, so the values are looked for in turn.)
::testing::AssertionResult showsSums(const Plant& plant, const std::string& line, const std::vector<DbRow>& rows,
                                     std::size_t first, std::size_t last) {
    double m3 = 0;
    for (std::size_t r = first; r <= last; ++r) m3 += rows[r].real("M3");
    std::vector<std::string> expected{formatNumber(m3, "0.00")};
    for (int k = 1; k <= plant.MaterialCount; ++k) {
        const int bin = plant.material(k).BinNo;
        double sum = 0;
        for (std::size_t r = first; r <= last; ++r) sum += packedValue(rows[r].text("AVal"), bin, 5);
        expected.push_back(formatNumber(sum, weightPattern(plant.scales[plant.bins[bin].BnSc].Pnt)));
    }
    std::size_t at = line.find("Car'T");
    for (const std::string& value : expected) {
        at = line.find(value, at);
        if (at == std::string::npos) return ::testing::AssertionFailure() << "no " << value << " in order in " << line;
        at += value.size();
    }
    return ::testing::AssertionSuccess();
}

int logLines(const Plant& plant) {
    std::ifstream in(batchLogPath(plant, plant.WorkDate).value());
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

class OrderRun {
public:
    explicit OrderRun(DischargeRig& rig) : rig_(rig) {}

    // Scans until the truck that took the order's last load has driven off, noting
    // the mixing seconds of every batch when its door opens.
    bool untilTruckLeft(double limitS) {
        bool called = false;
        for (double t = 0; t < limitS; t += 0.03) {
            const int phase = rig_.plant.mixer.MixerPhase;
            rig_.scanOnce();
            const int now = rig_.plant.mixer.MixerPhase;
            if (phase == 0 && now == 1) mixStart_ = rig_.clock.secondsSinceMidnight();
            if (phase == 3 && now == 4) mixingSeconds.push_back(rig_.clock.secondsSinceMidnight() - mixStart_);
            binFullShown = binFullShown || rig_.mimic.intermediateBinFull;
            binFullCleared = binFullCleared || (binFullShown && !rig_.mimic.intermediateBinFull);
            called = called || rig_.plant.AwaitTruck;
            if (called && !rig_.plant.AwaitTruck) return true;
        }
        return false;
    }

    std::vector<double> mixingSeconds;
    bool binFullShown = false, binFullCleared = false;

private:
    DischargeRig& rig_;
    double mixStart_ = 0;
};

TEST(DischargeCycle, TwoOrdersRunFromTheWeighingStartUntilTheirTrucksHaveLeft) {
    DischargeRig rig([](Plant& p) {
        p.settings.Options[86] = 2;  // set values, weighed values and tolerances
        p.settings.Options[87] = 1;  // and the truck total after the order's last batch
    });
    Plant& plant = rig.plant;
    rig.storeDesign(2524, "25-24-150", 40, 2.5);
    rig.queueOrder(1, 2524, "25-24-150", 7.5F, 1234);
    rig.queueOrder(2, 2524, "25-24-150", 2.5F, 5678);
    ASSERT_EQ(rig.planHead().batchCount, 3);

    rig.pressWeighingStart();
    OrderRun first(rig);
    ASSERT_TRUE(first.untilTruckLeft(900)) << "the first order's truck has left";
    EXPECT_EQ(rig.mimic.truck.motion, 1) << "its picture drives off";
    EXPECT_FALSE(alarmPending(plant.AlarmQueue, kAlarmShippingBell, 0, 0));
    EXPECT_TRUE(first.binFullShown) << "the intermediate bin was shown full once its full time had run";
    EXPECT_TRUE(first.binFullCleared) << "and empty again once the mixer had the load";

    std::vector<DbRow> rows = rig.storedRows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].real("TN"), static_cast<double>(i + 1)) << "consecutive day serials";
        EXPECT_EQ(rows[i].text("CCt"), std::to_string(i + 1) + "3");
        EXPECT_EQ(rows[i].real("M3"), 2.5);
    }
    EXPECT_EQ(logLines(plant), 3);
    ASSERT_EQ(first.mixingSeconds.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("batch " + std::to_string(i + 1));
        EXPECT_GE(first.mixingSeconds[i], 40) << "the design's mixing time";
        EXPECT_NEAR(rows[i].real("HCo"), first.mixingSeconds[i], 0.6) << "the mixing seconds with the batch";
    }

    // The finished order moved out of the queue; the next one is planned and waits.
    EXPECT_EQ(plant.orders[1].CarNo, 5678);
    EXPECT_EQ(plant.panel.lamp(Lamp::WeighingStart), 1);
    EXPECT_EQ(rig.mimic.truckGrid.at(1, 3), "1234") << "the finished order on the truck grid";
    rig.pressWeighingStart();
    OrderRun second(rig);
    ASSERT_TRUE(second.untilTruckLeft(600)) << "the second order's truck has left";

    rows = rig.storedRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].text("CCt"), "11");
    EXPECT_EQ(rows[3].real("TN"), 4.0);
    EXPECT_EQ(logLines(plant), 4);

    // Each truck total holds the sums of its own order's batches.
    const std::string printout = rig.printed();
    const std::vector<std::string> totals = truckTotalLines(printout);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_TRUE(showsSums(plant, totals[0], rows, 0, 2));
    EXPECT_TRUE(showsSums(plant, totals[1], rows, 3, 3)) << "the next order starts a new total";
    EXPECT_EQ(plant.finished[3].M3, 0) << "the totals start afresh for the next order";

    test::expectGolden("discharge_two_orders.txt", printout);
}

}  // namespace
}  // namespace kelmar
