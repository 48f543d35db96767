// Every design of a freshly seeded simulated plant, planned as one 3 m³ batch and
// started with the operator's weighing start, weighs within its tolerances without an
// alarm: the seeded dosing suits the simulated gates.
#include <gtest/gtest.h>

#include "app/app_rig.h"
#include "app/seed_plant.h"
#include "app/sim_site.h"
#include "control/plant_commands.h"
#include "control/weighing_sequencer.h"
#include "core/composition.h"
#include "io/io_image.h"
#include "orders/order_set.h"

namespace kelmar {
namespace {

using testing::AppRig;

TEST(SeededPlant, EveryDesignWeighsWithinItsTolerancesWithoutAnAlarm) {
    AppRig rig;
    ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
    for (const SeedDesign& design : seedDesigns()) {
        SCOPED_TRACE(design.name);
        SimulatedSite site(rig.clock, {}, rig.root / "sim");
        AppEnvironment env;
        env.dataDir = rig.dataDir;
        env.settingsFile = rig.settingsFile;
        env.clock = &rig.clock;
        env.card = [&site](const Plant& plant) { return site.makeCard(plant); };
        env.devicePath = [&site](int n) { return site.devicePath(n); };
        Application app(std::move(env));
        site.watchPorts(app.ports());
        app.start();
        Plant& plant = app.plant();

        plant.orders[1] = OrderEntry{static_cast<double>(design.code), design.name, 3.0F, 77, " ", ""};
        PlanningContext planning{plant, app.mimicView(), app.time(), [&](int row) { app.io().TenKeyLedOutPut(row); }};
        ASSERT_EQ(OrderSet(planning).outcome, PlanOutcome::Planned);
        plant.panel.Lamp[2][1] = 1;  // the start command is awaited, as after an order list
        ASSERT_TRUE(app.commands().weighingStart());

        bool alarm = false;
        auto weighed = [&] {
            for (int s = 1; s <= plant.ScaleCount; ++s) {
                if (stepTenths(plant.scales[s].step) < stepTenths(Step::Weighed)) return false;
            }
            return true;
        };
        for (int scan = 0; scan < 120 * 33 && !weighed(); ++scan) {
            rig.clock.advanceMs(30);
            app.scanTick();
            alarm = alarm || !plant.AlarmQueue.empty();
        }
        ASSERT_TRUE(weighed()) << "every scale weighed batch 1 within two minutes";
        EXPECT_FALSE(alarm) << plant.AlarmQueue;

        // Each scale weighs its bins one on top of the other; each is checked against the
        // cumulative target with that bin's ranges.
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            const BatchRecord& record = plant.isGsScale(s) ? plant.planned[1] : plant.discharged[1];
            double setSum = 0, actualSum = 0;
            for (int j = 1; j <= plant.scales[s].BinCount; ++j) {
                const int b = binAtPosition(plant, s, j);
                if (plant.planned[1].SetKg[b] <= 0) continue;
                setSum += plant.planned[1].SetKg[b];
                actualSum += record.ActKg[b];
                EXPECT_GE(actualSum, setSum * (1 - plant.bins[b].UnderRange / 100.0) - 1e-6) << binName(b);
                EXPECT_LE(actualSum, setSum * (1 + plant.bins[b].OverRange / 100.0) + 1e-6) << binName(b);
            }
        }
        app.endOfWork();
    }
}

}  // namespace
}  // namespace kelmar
