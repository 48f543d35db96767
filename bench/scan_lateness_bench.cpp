// Scan lateness while batches are stored: the application on the system clock with the
// simulated plant, the demo's orders and the simulated operator, as the program runs it;
// on top of the plant's own batches the scan hands the batch writer one more finished
// batch every 3 s (many times the plant's rate). The plant runner notes how late each
// scan ran against its deadline and the deadlines missed.
// Run it through scan_lateness.sh, which repeats it with fsync slowed to 50 ms.
// KELMAR_BENCH_SECONDS sets the length of the run (default 60).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/application.h"
#include "app/plant_runner.h"
#include "app/seed_plant.h"
#include "app/sim_operator.h"
#include "app/sim_site.h"
#include "control/plant_commands.h"
#include "platform/clock.h"
#include "records/batch_entries.h"
#include "records/batch_recorder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

void BM_ScanLatenessWhileStoring(benchmark::State& state) {
    const char* secondsText = std::getenv("KELMAR_BENCH_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 60;
    for (auto _ : state) {
        const fs::path work = fs::temp_directory_path() / ("kelmar-lateness-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        SystemClock clock;
        (void)seedDataFolder(work / "data", clock);
        SimulatedSite site(clock, [](int) { return std::string(); }, work / "data" / "sim");
        AppEnvironment env;
        env.dataDir = work / "data";
        env.settingsFile = work / "settings.ini";
        env.clock = &clock;
        env.card = [&site](const Plant& plant) { return site.makeCard(plant); };
        env.devicePath = [&site](int n) { return site.devicePath(n); };
        Application app(std::move(env));
        site.watchPorts(app.ports());
        app.start();
        if (!app.plant().ShippingLinkOn) app.commands().switchShippingLink();
        site.startDemo(SimulatedSite::demoOrders());
        SimOperator simOperator(*site.card(), clock);

        long long scans = 0;
        std::atomic<bool> stop{false};
        PlantRunner::Options options;
        options.runForS = seconds;
        options.stop = &stop;
        PlantRunner loop(app, options);
        loop.beforeScan([&] {
            simOperator.act();
            if (++scans % 100 == 0) {
                Plant& plant = app.plant();
                plant.DaySerial += 1;
                plant.BatchNo = static_cast<int>(plant.DaySerial);
                app.recorder().submit(loadedBatchEntry(plant, clock.now()));
            }
        });
        loop.afterLink([&] { site.pump(); });
        loop.run();

        const LatenessLog& late = loop.lateness(0);  // the scan tick
        state.counters["scans"] = static_cast<double>(late.count());
        state.counters["late_p50_ms"] = late.percentile(50);
        state.counters["late_p99_ms"] = late.percentile(99);
        state.counters["late_max_ms"] = late.maximum();
        state.counters["missed_ticks"] = late.missed();
        state.counters["batches_stored"] = app.plant().DaySerial;
        fs::remove_all(work);
    }
}
BENCHMARK(BM_ScanLatenessWhileStoring)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kelmar
