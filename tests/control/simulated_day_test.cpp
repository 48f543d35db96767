// A working day on the simulated plant at full virtual speed: forty orders of
// one to three batches, entered as the queue has room, started as soon as they
// are ready, with every alarm answered after a few seconds. Every batch must be
// stored exactly once, in order, under consecutive day serials. The processor
// time the run took is printed for the record (one plant hour should take well
// under five seconds); it is not asserted.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/discharge_rig.h"
#include "core/format.h"
#include "records/batch_log.h"

namespace kelmar {
namespace {

using testing::DischargeRig;

struct DayOrder {
    double design;
    float m3;
    float truck;
    int batches;
};

std::vector<DayOrder> fortyOrders() {
    std::vector<DayOrder> orders;
    for (int k = 0; k < 40; ++k) {
        const int batches = 1 + (k * 7) % 3;
        // A little under a whole number of 2.5 m³ batches, so the split is not always even.
        const float m3 = static_cast<float>(batches) * 2.5F - static_cast<float>(k % 3) * 0.3F;
        orders.push_back({k % 2 == 0 ? 2524.0 : 2518.0, m3, static_cast<float>(1000 + k), batches});
    }
    return orders;
}

TEST(SimulatedDay, FortyOrdersOfOneToThreeBatchesEachStoredOnce) {
    DischargeRig rig;
    Plant& plant = rig.plant;
    rig.storeDesign(2524, "25-24-150", 40, 2.5);
    rig.storeDesign(2518, "25-18-120", 30, 2.5);
    const std::vector<DayOrder> orders = fortyOrders();
    int expectedBatches = 0;
    for (const DayOrder& o : orders) expectedBatches += o.batches;

    std::size_t entered = 0;
    auto enter = [&](int row) {
        const DayOrder& o = orders[entered++];
        rig.queueOrder(row, o.design, o.design == 2524 ? "25-24-150" : "25-18-120", o.m3, o.truck);
    };
    enter(1);
    ASSERT_EQ(rig.planHead().outcome, PlanOutcome::Planned);
    enter(2);
    enter(3);

    const double start = rig.clock.monotonicSeconds();
    const std::clock_t cpuStart = std::clock();
    double alarmSince = -1;
    int answered = 0;
    bool finished = false;
    for (long scan = 0; scan < 12L * 3600 * 1000 / 30 && !finished; ++scan) {
        rig.scanOnce();
        // The operator: keeps the queue full, starts what is ready, answers alarms.
        for (int row = 2; row <= 3 && entered < orders.size(); ++row) {
            if (plant.orders[row].SN <= 0 && plant.orders[row - 1].SN > 0) enter(row);
        }
        if (plant.panel.lamp(Lamp::WeighingStart) == 1) rig.pressWeighingStart();
        const double now = rig.clock.monotonicSeconds();
        if (plant.AlarmQueue.empty()) {
            alarmSince = -1;
        } else if (alarmSince < 0) {
            alarmSince = now;
        } else if (now - alarmSince > 3) {
            rig.commands.alarmGo();
            ++answered;
            alarmSince = now;
        }
        finished = plant.DaySerial >= expectedBatches && plant.mixer.MixerPhase == 0 && plant.orders[1].SN <= 0;
    }
    const double cpuS = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double plantHours = (rig.clock.monotonicSeconds() - start) / 3600.0;
    std::cout << "simulated day: " << orders.size() << " orders, " << expectedBatches << " batches in "
              << formatNumber(plantHours, "0.00") << " plant hours; CPU " << formatNumber(cpuS, "0.00") << " s, "
              << formatNumber(cpuS / plantHours, "0.00") << " s per plant hour; " << answered << " alarm answers\n";
    ASSERT_TRUE(finished) << "stored " << plant.DaySerial << " of " << expectedBatches;

    // Every batch once: consecutive serials, each order's batches in order under its truck.
    const std::vector<DbRow> rows = rig.storedRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(expectedBatches));
    std::set<std::pair<double, std::string>> seen;
    std::size_t r = 0;
    for (const DayOrder& o : orders) {
        for (int n = 1; n <= o.batches; ++n, ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1));
            EXPECT_EQ(rows[r].real("TN"), static_cast<double>(r + 1));
            EXPECT_EQ(rows[r].real("CN"), o.truck);
            EXPECT_EQ(rows[r].text("CCt"), std::to_string(n) + std::to_string(o.batches));
            EXPECT_TRUE(seen.insert({rows[r].real("CN"), rows[r].text("CCt")}).second) << "stored twice";
        }
    }
    std::ifstream log(batchLogPath(plant, plant.WorkDate).value());
    int lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    EXPECT_EQ(lines, expectedBatches);
}

}  // namespace
}  // namespace kelmar
