// The plant a fresh simulated data folder is given, as the program loads it.
#include "app/seed_plant.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app_rig.h"
#include "app/sim_site.h"
#include "core/format.h"

namespace kelmar {
namespace {

using testing::AppRig;

TEST(SeedPlant, OnlyAnEmptyOrMissingFolderIsSeeded) {
    AppRig rig;
    EXPECT_TRUE(dataFolderIsEmpty(rig.dataDir));
    EXPECT_TRUE(dataFolderIsEmpty(rig.dataDir / "not-yet"));
    std::ofstream(rig.dataDir / "MzFull.Mdb") << "a site's own file";
    EXPECT_FALSE(dataFolderIsEmpty(rig.dataDir));
}

TEST(SeedPlant, TheProgramLoadsTheSimulatorsPlantWithDesignsAndDosing) {
    AppRig rig;
    ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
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
    const Plant& plant = app.plant();

    // The typical plant: four aggregate scales, cement, water and two admixture scales.
    EXPECT_EQ(plant.GsScaleCount, 4);
    EXPECT_EQ(plant.MaterialCount, 10);
    EXPECT_FLOAT_EQ(plant.scales[5].FuSc, 1500);
    ASSERT_NE(site.card(), nullptr);
    EXPECT_DOUBLE_EQ(site.card()->plant().config().scales[5].spanKgPerCount, plant.scales[5].Span)
        << "the simulator's load cells match the stored calibration";

    ASSERT_EQ(plant.designTable.size(), seedDesigns().size());
    EXPECT_EQ(plant.designTable[0].Na, "25-18.0-120");
    EXPECT_EQ(plant.designTable[2].Na, "25-24.0-150");
    EXPECT_DOUBLE_EQ(val(plant.designTable[2].Capa), 3);

    EXPECT_FLOAT_EQ(plant.dosingSteps[1].Mige[1], 150);   // gravel
    EXPECT_FLOAT_EQ(plant.dosingSteps[1].Nak[11], 2);     // cement
    EXPECT_FLOAT_EQ(plant.dosingSteps[1].Nak[21], 0.02F); // admixture
    EXPECT_FLOAT_EQ(plant.bins[11].OverRange, 1);
    EXPECT_FLOAT_EQ(plant.bins[21].UnderRange, 3);
    EXPECT_FLOAT_EQ(plant.settings.Limits[1], 15);

    // Every role found its simulated peer on a pseudo-terminal.
    for (int role = 1; role <= kRoleCount; ++role) EXPECT_FALSE(app.linkStatus().portLamps[role]) << role;
    EXPECT_NE(site.office(), nullptr);
    EXPECT_NE(site.printer(), nullptr);
}

}  // namespace
}  // namespace kelmar
