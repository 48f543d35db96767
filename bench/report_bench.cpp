// The production reports on a busy month: some 10 000 stored batches, the month the
// reports were built to cope with. Build times of the heaviest kinds, and how late the
// 30 ms scan runs while the report worker builds reports and the print timer prints one,
// against the same scan with no report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "control/alarms.h"
#include "control/output_sink.h"
#include "control/scan_cycle.h"
#include "control/weighing_sequencer.h"
#include "config/dosing_store.h"
#include "core/composition.h"
#include "core/format.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/settings_writer.h"
#include "records/print_line.h"
#include "records/production_store.h"
#include "reports/report_open.h"
#include "reports/report_printout.h"
#include "reports/report_worker.h"
#include "sim/sim_config.h"
#include "sim/simulated_card.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
// The month's rows are spread over 30 days. The per-day serials, times and day strings below are
// all derived from the row index.
constexpr int kMonthRows = 10'000;
// The same value goes to ensureMonthDatabase, monthDatabasePath, openReport and worker.request, so
// every benchmark here reads the one month file built by BenchMonth.
constexpr const char* kDate = "20261230";

Plant layoutPlant(const fs::path& folder) {
    Plant p;
    configureTypicalPlant(p);
    p.DataPath = folder.string();
    p.settings.Options[86] = 2;
    p.settings.Options[87] = 1;
    titleSet(p);
    return p;
}

// A month of 10 000 batches over 30 days, in one transaction (the writers' fsync per row
// would take minutes; the rows are the same).
struct BenchMonth {
    // The folder is emptied when the month is built and removed again when it is destroyed, so a
    // run never reads rows left by an earlier one.
    fs::path folder = fs::temp_directory_path() / "kelmar-report-bench";
    Plant plant;

    BenchMonth() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        plant = layoutPlant(folder);
        (void)ensureMonthDatabase(plant, kDate);
        auto db = Database::open(*monthDatabasePath(plant, kDate), productionSchema());
        BinValues set{}, act{};
        // Bins with BnSe of 0 stay at zero. Every other bin gets a set value of 100 plus its
        // number and an actual one kilogram more; bin 3, for example, gets 103 and 104.
        for (int b = 1; b <= kBinCount; ++b) {
            if (plant.bins[b].BnSe == 0) continue;
            set[b] = 100.0f + static_cast<float>(b);
            act[b] = set[b] + 1;
        }
        // The packing is done once, so every row carries the same two strings.
        const std::string sval = packBinValues(plant, set), aval = packBinValues(plant, act);
        (void)db->transaction([&](Database& d) -> Status {
            for (int i = 0; i < kMonthRows; ++i) {
                // Integer division maps the rows to days 1 to 30: i = 0 and i = 333 give day 1, i
                // = 334 gives day 2, and i = 9999 gives day 30.
                const int day = 1 + i * 30 / kMonthRows;
                // The first row of the month, i = 0, gets serial 1.
                const int serial = i - (day - 1) * kMonthRows / 30 + 1;
                // Batches start at 06:00 and are two minutes apart. Serial 1 gives 21720 s, which
                // becomes PTm "060200"; the hour is taken modulo 24.
                const int second = 6 * 3600 + serial * 120;
                const std::string ptm = formatNumber(second / 3600 % 24, "00") + formatNumber(second / 60 % 60, "00") + "00";
                // One row in 50 has Sp1 set, CCt alternates between two codes by serial, and SN
                // cycles through 10 to 21.
                DbRow row{{"WkD", "202612" + formatNumber(day, "00")}, {"TN", static_cast<double>(serial)},
                          {"Sp1", static_cast<long long>(i % 50 == 0)}, {"PrD", "12-" + formatNumber(day, "00")},
                          {"PTm", ptm}, {"BN", static_cast<long long>(serial)}, {"CCt", serial % 3 == 0 ? "33" : "13"},
                          {"SN", static_cast<double>(10 + i % 12)}, {"Tp", "25-18-120"}, {"Na", "25-18-120"},
                          {"M3", 2.5}, {"CN", 1234.0}, {"SVal", sval}, {"AVal", aval},
                          {"MOS", std::string(50, ' ')}, {"LpG", std::string(100, ' ')}, {"LpS", std::string(100, ' ')}};
                // The first failed add returns its Status and ends the loop. The transaction's
                // result is discarded, so construction carries on either way.
                if (Status added = d.add("S", row); !added) return added;
            }
            return {};
        });
    }
    ~BenchMonth() { fs::remove_all(folder); }
};

// Built once on first use and shared by every benchmark in this file. Its destructor removes the
// folder at program exit.
BenchMonth& month() {
    static BenchMonth m;
    return m;
}

// range(0) is the ReportKind's integer value. The label shows the row count from the last
// iteration.
void BM_ReportBuild(benchmark::State& state) {
    const auto kind = static_cast<ReportKind>(state.range(0));
    BenchMonth& m = month();
    std::size_t rows = 0;
    for (auto _ : state) {
        OpenedReport r = openReport(m.plant, kind, kDate);
        rows = r.report.rows.size();
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(std::string(reportKindName(kind)) + ", " + std::to_string(rows) + " table rows");
}
BENCHMARK(BM_ReportBuild)
    ->Arg(static_cast<int>(ReportKind::MonthTotal))
    ->Arg(static_cast<int>(ReportKind::ByDesignMonth))
    ->Arg(static_cast<int>(ReportKind::Batches))
    ->Arg(static_cast<int>(ReportKind::ByDay))
    ->Unit(benchmark::kMillisecond);

// The scan of eight weighing scales, as the scan benchmark runs it.
struct ScanRig {
    VirtualClock clock;
    MimicView mimic;
    MainScreenView mainScreen;
    SettingsStore settings{fs::temp_directory_path() / "kelmar-report-bench.ini"};
    SettingsWriter settingsWriter{settings};
    MemoryOutputSink output;
    // The plant is built inside its own initializer because members are initialized in declaration
    // order, and card, access, io and everything after take the plant.
    Plant plant = [] {
        Plant p;
        configureTypicalPlant(p);
        p.IoEnabled = 1;
        setDosingStepDefaults(p);
        for (int s = 1; s <= p.ScaleCount; ++s) setScaleDosingDefaults(p.scales[s]);
        return p;
    }();
    SimulatedCard card{clock, SimPlantConfig::fromPlant(plant, 3)};
    CardAccess access{&card, plant.IoEnabled};
    IoImage io{plant, access, clock, mimic, mainScreen};
    Acquisition acquisition{plant, access, io, mimic, settingsWriter};
    Alarms alarms{plant, clock, io, acquisition, mimic, mainScreen};
    WeighingGroups groups{};
    WeighingSequencer sequencer{plant, clock, io, alarms, mimic, mainScreen, groups};
    ScanCycle scan{plant, io, acquisition, sequencer, alarms, output, mimic};

    // The card must be initialized and every output row written before the first tick.
    ScanRig() {
        access.initialize();
        io.writeAllRows();
    }
    // The virtual clock moves 30 ms, the simulated card catches up to it, and only then does the
    // scan read it.
    void tick() {
        clock.advanceMs(30);
        card.advanceToNow();
        scan.scanTick();
    }
};

// 300 scans (9 s) on the system clock. With reports: the worker builds the month's
// heaviest reports one after another, and every 1000 ms (the print timer) the scan's
// thread prints one line of the batch list.
void BM_ScanLatenessDuringReports(benchmark::State& state) {
    const bool withReports = state.range(0) == 1;
    BenchMonth& m = month();
    std::vector<double> lateMs;
    int missed = 0;
    // With Iterations(1) the body runs once and collects 300 lateness samples.
    for (auto _ : state) {
        ScanRig rig;
        ReportWorker worker;
        std::optional<ReportPrintout> printout;
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::milliseconds(30);
        auto due = Clock::now() + period;
        // Set to now, so the first line is printed on the first scan after a Batches report
        // exists.
        auto nextPrint = Clock::now();
        const ReportKind kinds[] = {ReportKind::MonthTotal, ReportKind::ByDesignMonth, ReportKind::Batches};
        int k = 0;
        // Each finished report starts the next one, cycling through the kinds: k = 1 requests
        // ByDesignMonth, k = 2 Batches, and k = 3 MonthTotal again.
        if (withReports) worker.request(m.plant, kinds[0], kDate);
        for (int i = 0; i < 300; ++i) {
            std::this_thread::sleep_until(due);
            // Lateness is measured against the deadline. A scan 30 ms late or more has lost a
            // whole period and counts as missed.
            const double late = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            lateMs.push_back(late);
            if (late >= 30) ++missed;
            rig.tick();
            if (withReports) {
                if (auto done = worker.takeFinished()) {
                    // Only the first Batches report is printed; later ones are dropped.
                    if (done->report.kind == ReportKind::Batches && !printout) printout.emplace(done->report);
                    worker.request(m.plant, kinds[++k % 3], kDate);
                }
                if (printout && Clock::now() >= nextPrint) {
                    printout->tick(rig.plant);
                    // Clearing the queue keeps the printed lines from piling up across the run.
                    rig.plant.OutQueue.clear();
                    // Advanced from the previous print time rather than from now, so prints keep a
                    // steady one-second cadence.
                    nextPrint += std::chrono::milliseconds(1000);
                }
            }
            due += period;
            // A late scan is not made up: the next one is due a period after this one.
            while (due < Clock::now()) due += period;
        }
    }
    std::sort(lateMs.begin(), lateMs.end());
    // The index q·(n−1) is truncated. With 300 samples, p99 is 0.99 · 299 = 296.01, which gives
    // sorted index 296.
    auto at = [&](double q) { return lateMs[static_cast<std::size_t>(q * static_cast<double>(lateMs.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    // After the sort, the last sample is the largest.
    state.counters["max_ms"] = lateMs.back();
    state.counters["missed"] = missed;
    state.SetLabel(withReports ? "reports built and printed" : "no report");
}
// Arg 0 is the scan alone and Arg 1 adds the reports, each run once.
BENCHMARK(BM_ScanLatenessDuringReports)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmar
