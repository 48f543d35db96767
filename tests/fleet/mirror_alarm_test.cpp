// What the operator sees of the fleet mirror: one line on the alarm line once it has failed
// longer than the site's delay, answered with "ALARM GO" like any other and not raised again
// while the same failure lasts; the plant's batches meanwhile are stored as always.
#include <gtest/gtest.h>

#include "app/app_rig.h"
#include "app/application.h"
#include "control/alarms.h"
#include "control/plant_commands.h"
#include "control/plant_faults.h"
#include "mirror/fleet_mirror.h"
#include "plant_rows.h"
#include "support/eventually.h"

namespace kelmar {
namespace {

TEST(FleetMirrorAlarm, AMirrorFailingPastTheDelayIsOneAlarmLine) {
    testing::AppRig rig;
    // Nothing listens on port 1; the delay of 0 minutes makes the first failure count.
    test::writeSite(rig.dataDir, "host=127.0.0.1 port=1 dbname=fleet user=p connect_timeout=2", "P1",
                    "alarm_minutes = 0\n");
    auto app = rig.makeApp(nullptr);
    app->start();
    std::unique_ptr<FleetMirrorWatch> mirror = startFleetMirror(rig.dataDir);
    ASSERT_NE(mirror, nullptr);
    app->watchFleetMirror(mirror.get());
    ASSERT_TRUE(test::eventually([&] { return mirror->alarmCode() == kFleetMirrorLate; }));

    const AlarmEntry entry{kAlarmFleetMirror, kAlarmNoBin, kFleetMirrorLate, true};
    app->pollTick();
    EXPECT_TRUE(alarmPending(app->plant().AlarmQueue, entry.source, entry.bin, entry.code)) << app->plant().AlarmQueue;
    app->scanTick();
    EXPECT_EQ(app->mimicView().alarmMessage.text, "중앙 DB 전송 지연");
    app->commands().alarmGo();
    app->scanTick();
    app->pollTick();
    EXPECT_FALSE(alarmPending(app->plant().AlarmQueue, entry.source, entry.bin, entry.code))
        << "the same failure is told once";
    EXPECT_EQ(alarmMessage({kAlarmFleetMirror, kAlarmNoBin, kFleetMirrorRefused, true}), "중앙 DB 공장코드 중복");
    app->endOfWork();
    mirror->finish(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace kelmar
