#pragma once
// The program's application on its simulated site: a seeded data folder, the simulated
// card and the simulated peers on pseudo-terminals, started and ready for keys. The tests
// that work the program from its panel build on it.
#include <memory>

#include "app/app_rig.h"
#include "app/seed_plant.h"
#include "app/sim_site.h"

namespace kelmar::testing {

struct SimSiteApp {
    SimSiteApp() {
        EXPECT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
        AppEnvironment env;
        env.dataDir = rig.dataDir;
        env.settingsFile = rig.settingsFile;
        env.clock = &rig.clock;
        env.card = [this](const Plant& plant) { return site.makeCard(plant); };
        env.devicePath = [this](int n) { return site.devicePath(n); };
        app = std::make_unique<Application>(std::move(env));
        site.watchPorts(app->ports());
        app->start();
    }
    ~SimSiteApp() {
        if (app && !app->ended()) app->endOfWork();
    }
    SimSiteApp(const SimSiteApp&) = delete;
    SimSiteApp& operator=(const SimSiteApp&) = delete;

    AppRig rig;
    SimulatedSite site{rig.clock, {}, rig.root / "sim"};
    std::unique_ptr<Application> app;
};

}  // namespace kelmar::testing
