// The plant thread: commands from other threads run on it between ticks, the views
// it publishes show their effect, and on the system clock every deadline is either
// run or counted as missed, never made up.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/app_rig.h"
#include "app/plant_runner.h"
#include "app/seed_plant.h"
#include "screens/mimic_entry.h"
#include "screens/mimic_model.h"

namespace kelmar {
namespace {

using testing::AppRig;

TEST(PlantRunner, CommandsRunOnThePlantThreadBeforeTheNextScanAndThePublishedViewsShowThem) {
    AppRig rig;
    ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
    auto app = rig.makeApp(nullptr);
    app->start();
    PlantRunner::Options options;
    options.virtualClock = &rig.clock;
    options.speed = 1000;
    options.runForS = 0.3;
    options.publishViews = true;
    PlantRunner runner(*app, options);
    std::thread::id scanThread;
    runner.beforeScan([&] { scanThread = std::this_thread::get_id(); });
    std::thread::id commandThread;
    long long scansBeforeCommand = -1;
    runner.post([&](Application& a) {
        commandThread = std::this_thread::get_id();
        scansBeforeCommand = a.scans();
        a.mimicModel().entry().clickCell(EntryGrid::Moisture, 1, 1);
    });

    runner.start();
    runner.join();

    ASSERT_TRUE(runner.finished());
    EXPECT_EQ(commandThread, scanThread);
    EXPECT_NE(commandThread, std::this_thread::get_id());
    EXPECT_EQ(scansBeforeCommand, 0);
    ViewSnapshot views;
    ASSERT_NE(runner.copyViews(views), 0U);
    EXPECT_EQ(views.focusSlot, kSlotMoistureGrid);
    EXPECT_TRUE(views.ended);
    EXPECT_EQ(views.scans, 10);
    // Nothing newer to copy: the same number comes back and the copy is left alone.
    views.scans = -1;
    const std::uint64_t seen = runner.copyViews(views);
    EXPECT_EQ(runner.copyViews(views, seen), seen);
    EXPECT_EQ(views.scans, 10);
}

TEST(PlantRunner, OnAVirtualClockTooFastForTheMachineTheTicksRunBackToBackWithoutSleeping) {
    struct Case {
        double speed;
        double runForS;
        bool sleeps;
    };
    // 10 times real time is easily kept: every deadline is waited for. At 10^12 times
    // every deadline is past before it comes up: no sleep at all, every tick still run.
    for (const Case c : {Case{10, 0.3, true}, Case{1e12, 60, false}}) {
        SCOPED_TRACE(c.speed);
        AppRig rig;
        ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
        auto app = rig.makeApp(nullptr);
        app->start();
        PlantRunner::Options options;
        options.virtualClock = &rig.clock;
        options.speed = c.speed;
        options.runForS = c.runForS;
        PlantRunner runner(*app, options);
        EXPECT_EQ(runner.run(), 0);
        EXPECT_EQ(app->scans(), std::llround(c.runForS * 1000 / 30));
        EXPECT_DOUBLE_EQ(runner.plantSeconds(), c.runForS);
        if (c.sleeps) {
            EXPECT_GT(runner.sleeps(), 0);
        } else {
            EXPECT_EQ(runner.sleeps(), 0);
        }
    }
}

TEST(PlantRunner, OnTheSystemClockEveryDeadlineIsRunOrCountedMissed) {
    AppRig rig;
    ASSERT_TRUE(seedDataFolder(rig.dataDir, rig.clock));
    auto app = rig.makeApp(nullptr);
    app->start();
    PlantRunner::Options options;
    options.runForS = 0.3;
    PlantRunner runner(*app, options);
    int scans = 0;
    // The second scan stalls for more than three periods: the deadlines it runs over are lost.
    runner.beforeScan([&] {
        if (++scans == 2) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    runner.start();
    runner.join();

    struct Case {
        int tick;
        int deadlines;  // in 300 ms
    };
    for (const Case c : {Case{0, 10}, Case{1, 6}, Case{2, 1}}) {
        const LatenessLog& log = runner.lateness(c.tick);
        EXPECT_EQ(static_cast<int>(log.count()) + log.missed(), c.deadlines) << "tick " << c.tick;
    }
    EXPECT_GE(runner.lateness(0).missed(), 2);
    EXPECT_EQ(app->scans(), static_cast<long long>(runner.lateness(0).count()));
}

}  // namespace
}  // namespace kelmar
