// A background worker that throws never takes the plant with it: the batch writer, the
// settings writer and the report worker each catch what a round of their work throws,
// write one line to the diagnostic log, put "내부 작업 오류 - …" on the alarm line, and go
// on: the batch is stored, the value written and the next report built.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_rig.h"
#include "app/application.h"
#include "support/eventually.h"
#include "control/alarms.h"
#include "control/plant_commands.h"
#include "control/plant_faults.h"
#include "core/alarm_queue.h"
#include "platform/notices.h"
#include "platform/settings_writer.h"
#include "platform/worker_guard.h"
#include "records/batch_entries.h"
#include "records/batch_recorder.h"
#include "records/production_store.h"
#include "screens/report_screen_model.h"

namespace kelmar {
namespace {

using test::eventually;

// Each case makes its worker throw once and checks that the work was done all the same.
struct WorkerCase {
    Worker worker;
    const char* alarmText;
    bool (*work)(Application&);
};

bool storesABatch(Application& app) {
    Plant& plant = app.plant();
    plant.DaySerial += 1;
    plant.BatchNo = 1;
    plant.finished[1].PTm = "080000";
    plant.finished[1].M3 = 2.5f;
    app.recorder().submit(loadedBatchEntry(plant, app.clock().now()));
    if (!app.recorder().waitUntilWritten(std::chrono::seconds(20))) return false;
    auto month = monthDatabasePath(plant, plant.WorkDate);
    return month && test::tableRows(*month, productionSchema(), "S").size() == 1;
}

bool writesASetting(Application& app) {
    app.settingsWriter().submit("QuPanel", "SetG", "WorkerProbe", "42", "probe value");
    // The value of the round that threw is kept and written by the next round, after the
    // writer's pause.
    return eventually([&] { return app.settingsWriter().waitUntilWritten(std::chrono::milliseconds(100)); }) &&
           app.settingsStore().get("QuPanel", "SetG", "WorkerProbe", "") == "42";
}

bool buildsReports(Application& app) {
    ReportScreenModel& screen = app.reportScreen();
    screen.open();
    // The round that threw still answers the screen: an empty report that says so.
    if (!eventually([&] {
            screen.poll();
            return screen.view().report != nullptr;
        }))
        return false;
    if (screen.view().report->message != "보고서를 만들지 못했습니다 (진단 기록 참조)") return false;
    // The next request is built as usual.
    screen.open();
    return eventually([&] {
        screen.poll();
        return screen.view().report != nullptr && screen.view().report->message.empty();
    });
}

TEST(WorkerFaults, AWorkerThatThrowsLogsOnceRaisesItsAlarmAndGoesOn) {
    const WorkerCase cases[] = {
        {Worker::BatchWriter, "내부 작업 오류 - 생산 Data 기록", storesABatch},
        {Worker::SettingsWriter, "내부 작업 오류 - 설정값 저장", writesASetting},
        {Worker::ReportWorker, "내부 작업 오류 - 보고서 작성", buildsReports},
    };
    for (const WorkerCase& c : cases) {
        SCOPED_TRACE(workerName(c.worker));
        testing::AppRig rig;
        auto app = rig.makeApp(nullptr);
        app->start();
        (void)takeNotices();
        armWorkerFault(c.worker);

        ASSERT_TRUE(c.work(*app));
        app->pollTick();
        const AlarmEntry entry = workerFailedEntry(static_cast<int>(c.worker));
        EXPECT_TRUE(alarmPending(app->plant().AlarmQueue, entry.source, entry.bin, entry.code))
            << app->plant().AlarmQueue;
        EXPECT_EQ(alarmMessage(entry), c.alarmText);
        EXPECT_TRUE(rig.root.logged("[" + std::string(workerName(c.worker)) + "] stopped by an exception"));

        // The plant thread runs on, and the operator answers the alarm as any other.
        app->scanTick();
        EXPECT_EQ(app->mimicView().alarmMessage.text, c.alarmText);
        app->commands().alarmGo();
        app->scanTick();
        EXPECT_FALSE(alarmPending(app->plant().AlarmQueue, entry.source, entry.bin, entry.code));
        app->endOfWork();
    }
}

}  // namespace
}  // namespace kelmar
