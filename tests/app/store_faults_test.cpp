// Faults of the program's own files as the operator meets them: a batch the disk refuses
// puts "생산 Data 저장 실패" on the alarm line and is named by the end-of-work question
// until the disk takes it; a damaged database and a damaged access code are told on the
// alarm line too. The shipping office is asked for its list again when its line is back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app_rig.h"
#include "app/application.h"
#include "support/eventually.h"
#include "config/access_code.h"
#include "config/registry.h"
#include "core/alarm_queue.h"
#include "control/alarms.h"
#include "control/plant_commands.h"
#include "control/plant_faults.h"
#include "links/ports.h"
#include "platform/notices.h"
#include "records/batch_entries.h"
#include "records/batch_recorder.h"
#include "records/production_store.h"
#include "screens/dialogs/confirm_dialog.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

using test::eventually;

TEST(StoreFaults, ARefusedBatchIsOnTheAlarmLineNamedAtTheEndOfWorkAndStoredOnceTheDiskTakesIt) {
    testing::AppRig rig;
    auto app = rig.makeApp(nullptr);
    app->start();
    (void)takeNotices();  // what earlier tests in this process left is not this test's
    Plant& plant = app->plant();

    // The month's year folder cannot be made: a file has its name.
    const fs::path year = rig.dataDir / ("Year" + plant.WorkDate.substr(0, 4));
    fs::remove_all(year);
    std::ofstream(year) << "in the way";

    plant.DaySerial += 1;
    plant.BatchNo = 1;
    plant.finished[1].PTm = "080000";
    plant.finished[1].M3 = 2.5f;
    app->recorder().submit(loadedBatchEntry(plant, app->clock().now()));
    ASSERT_TRUE(eventually([&] { return app->recorder().failing(); }));
    app->pollTick();
    EXPECT_EQ(app->mimicView().alarmMessage.text, "생산 Data 저장 실패");
    EXPECT_TRUE(alarmPending(plant.AlarmQueue, kAlarmRecordsNotStored, kAlarmNoBin, 0));

    app->confirmDialog().openEndOfWork();
    EXPECT_EQ(app->confirmDialog().view().caption, " 작업을 종료 하시겠습니까?");
    EXPECT_EQ(app->confirmDialog().view().detail, "저장 안 된 생산 Data 1건");

    // The disk takes writes again: the writer's next try stores the batch.
    fs::remove(year);
    ASSERT_TRUE(app->recorder().waitUntilWritten(std::chrono::seconds(20)));
    app->pollTick();
    app->confirmDialog().openEndOfWork();
    EXPECT_EQ(app->confirmDialog().view().detail, "");
    auto month = monthDatabasePath(plant, plant.WorkDate);
    EXPECT_EQ(test::tableRows(*month, productionSchema(), "S").size(), 1u);
}

TEST(StoreFaults, ADamagedFileAndADamagedAccessCodeAreToldOnTheAlarmLine) {
    const struct {
        const char* name;
        void (*damage)(testing::AppRig&);
        PlantFault fault;
    } cases[] = {
        {"empty settings database", [](testing::AppRig& r) { std::ofstream(r.dataDir / "MzSLpM.Mdb"); },
         PlantFault::SettingsDbRepaired},
        {"empty calibration database", [](testing::AppRig& r) { std::ofstream(r.dataDir / "MzFull.Mdb"); },
         PlantFault::DatabaseRepaired},
        {"access code cut short",
         [](testing::AppRig& r) {
             SettingsStore store(r.settingsFile);
             (void)store.set(kRegistryApp, kRegistrySection, kAccessCodeKey, "pbkdf2-sha256$10000$00ff$12");
         },
         PlantFault::AccessCodeRestored},
    };
    for (const auto& c : cases) {
        (void)takeNotices();
        testing::AppRig rig;
        c.damage(rig);
        auto app = rig.makeApp(nullptr);
        app->start();
        app->pollTick();
        const AlarmEntry entry = plantFaultEntry(c.fault);
        EXPECT_TRUE(alarmPending(app->plant().AlarmQueue, entry.source, entry.bin, entry.code))
            << c.name << ": " << app->plant().AlarmQueue;
        EXPECT_EQ(app->mimicView().alarmMessage.text, alarmMessage(entry)) << c.name;
        app->endOfWork();
    }
}

// A port that cannot be opened is told once on the alarm line, with its number and what
// the plant uses it for, and "ALARM GO" takes it off like any plant message.
TEST(StoreFaults, APortThatCannotBeOpenedIsToldOnceAndAnsweredWithAlarmGo) {
    (void)takeNotices();
    testing::AppRig rig;
    AppEnvironment env;
    env.dataDir = rig.dataDir;
    env.settingsFile = rig.settingsFile;
    env.clock = &rig.clock;
    // Port 3, the shipping office's, names a device that is not there.
    env.devicePath = [&rig](int n) { return n == 3 ? std::string("/dev/kelmar-no-such-tty") : rig.devicePath(n); };
    Application app(std::move(env));
    app.start();
    const AlarmEntry entry = portOpenFailedEntry(3, kShippingRole);
    for (int tick = 0; tick < 3; ++tick) app.pollTick();
    EXPECT_EQ(alarmMessage(entry), "Com3 열기 실패 (출하관리)");
    EXPECT_EQ(alarmCount(app.plant().AlarmQueue), 1) << app.plant().AlarmQueue;
    EXPECT_TRUE(alarmPending(app.plant().AlarmQueue, entry.source, entry.bin, entry.code));

    app.scanTick();  // the alarm line shows it and opens its answer
    EXPECT_EQ(app.mimicView().alarmMessage.text, "Com3 열기 실패 (출하관리)");
    app.commands().alarmGo();
    app.scanTick();
    EXPECT_FALSE(alarmPending(app.plant().AlarmQueue, entry.source, entry.bin, entry.code));
    // Still failing to open: not raised again until the port has worked in between.
    for (int tick = 0; tick < 3; ++tick) app.pollTick();
    EXPECT_EQ(alarmCount(app.plant().AlarmQueue), 0) << app.plant().AlarmQueue;
    app.endOfWork();
}

}  // namespace
}  // namespace kelmar
