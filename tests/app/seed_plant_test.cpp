// The plant a fresh simulated data folder is given, as the program loads it.
#include "app/seed_plant.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app_rig.h"
#include "app/sim_site_app.h"
#include "app/sim_site.h"
#include "core/format.h"
#include "screens/indicator_labels.h"
#include "sim/indicator_wiring.h"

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

// The seeded folder names the lamps after the simulator's wiring, and the simulated
// plant lights them from its own state: the motors run, the door is shut, the
// silo that waits for its tanker is low.
TEST(SeedPlant, TheLampsAreNamedAndLitByTheSimulatedPlant) {
    testing::SimSiteApp s;
    std::ifstream file(s.rig.dataDir / kIndicatorLabelFile);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(parseIndicatorLabels(text).skipped.empty()) << "the seeded file reads whole";

    for (int i = 0; i < 10; ++i) {
        s.rig.clock.advanceMs(30);
        s.app->scanTick();
    }
    const MainScreenView& main = s.app->mainScreen();
    ASSERT_TRUE(main.indicatorNames);
    const IndicatorNames& names = *main.indicatorNames;
    constexpr int kSecondCementSilo = kSimFirstBinLowBit + 5;  // G1 G2 S1 S2 C1 C2
    const struct {
        int lamp;
        const char* name;
        bool lit;
    } lamps[] = {
        {0, "믹서 모터 운전", true},
        {kSimMixerMotorBit, "믹서 모터 운전", true},
        {kSimBeltMotorBit, "벨트 컨베이어 운전", true},
        {65, "벨트 컨베이어 운전", true},
        {kSimDoorOpenBit, "믹서 도어 열림", false},
        {kSimDoorClosedBit, "믹서 도어 닫힘", true},
        {simFeedingBit(5), "5번 시멘트 스크류 운전", false},
        {kSimFirstBinLowBit, "G1 빈 저레벨", false},
        {kSecondCementSilo, "C2 사일로 저레벨", true},
        {kSimFirstBinLowBit + 7, "AD1 탱크 저레벨", false},
        {62, "", false},
    };
    for (const auto& l : lamps) {
        EXPECT_EQ(names[static_cast<std::size_t>(l.lamp)], l.name) << l.lamp;
        EXPECT_EQ(main.indicatorLamps[static_cast<std::size_t>(l.lamp)], l.lit) << l.lamp;
    }
}

}  // namespace
}  // namespace kelmar
