// The soak: weeks of production of the seeded plant in one process, at the speed of the
// plant code on the virtual clock, with the faults a plant meets injected at random (one
// seed, printed), the simulated operator at the panel and the drawn plants' invariant
// checks after every scan. The serial peers sit at the far ends of real pseudo-terminals;
// the data folder is real SQLite files and logs. Run it through bench/soak.sh, which puts
// the data folder on a small file system of its own so that the full disk can be real.
//
//   soak [--days=30] [--seed=N] [--data-dir=DIR] [--mean-gap-h=2] [--trace=FROM_S[,TO_S]] [--wall-limit-s=S] [--only=FAULT,...]
//
// Prints a line per plant day and, at the end: orders and batches, alarms by cause,
// invariant violations, resident memory and open descriptors at day 1 and at the end,
// diagnostic log lines per day. The exit status is 1 when an invariant broke.
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/plant_runner.h"
#include "app/program.h"
#include "app/seed_plant.h"
#include "app/sim_operator.h"
#include "app/sim_site.h"
#include "control/alarms.h"
#include "control/plant_commands.h"
#include "core/alarm_queue.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "plants/plant_invariants.h"
#include "soak_faults.h"

namespace {

using namespace kelmar;

// Planning copies limit 7 into every planned batch record and nothing else writes it: the
// soak marks the head record once it has noted the planned set values (as the drawn cases do).
constexpr float kPlanMark = -7777;

struct Options {
    int days = 30;
    std::uint32_t seed = 0;
    std::filesystem::path dataDir;
    double meanGapH = 2;
    double traceFromS = -1, traceToS = -1;  // a line of the plant's state every 5 s between these
    double wallLimitS = 0;                    // real seconds after which the run winds down (0: none)
    std::string onlyFaults;                   // only these faults (their names, comma-separated)
};

int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.') ++n;
        }
        ::closedir(d);
    }
    return n - 1;  // the listing's own
}

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::size_t linesIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

struct DayFigures {
    int day = 0;
    long rssKb = 0;
    long checkerKb = 0;  // the invariant checker's record of every planned order, part of rssKb
    long heapKb = 0;     // bytes the allocator has handed out and not had back
    int fds = 0;
    std::size_t diagLines = 0;
    double stored = 0;
};

class Soak {
public:
    Soak(const Options& o, const std::filesystem::path& scratch) : options_(o), scratch_(scratch) {}

    int run() {
        VirtualClock clock;
        if (Status seeded = seedDataFolder(options_.dataDir, clock); !seeded) {
            std::cerr << "soak: seeding " << options_.dataDir << ": " << seeded.error().message << "\n";
            return 2;
        }
        SimulatedSite site(clock, [](int) { return std::string(); }, scratch_ / "sim");
        AppEnvironment env;
        env.dataDir = options_.dataDir;
        env.settingsFile = SettingsStore::defaultPath();
        env.clock = &clock;
        env.card = [&site](const Plant& plant) { return site.makeCard(plant); };
        env.devicePath = [&site](int n) { return site.devicePath(n); };
        Application app(std::move(env));
        site.watchPorts(app.ports());
        app.ports().setFarEnd([&site] { return site.peerActivity(); });
        app.start();
        if (!app.plant().ShippingLinkOn) app.commands().switchShippingLink();
        site.startDemo(SimulatedSite::demoOrders());
        if (site.card() == nullptr) {
            std::cerr << "soak: no simulated card\n";
            return 2;
        }
        SimOperator op(*site.card(), clock);
        cases::PlantInvariants checks(app.plant(), app.mimicView(), site.card()->plant());
        checks_ = &checks;
        model_ = &site.card()->plant();
        soak::FaultInjector faults(site, app.plant(), options_.dataDir, options_.seed + 1, options_.meanGapH * 3600);
        faults.onlyThese(options_.onlyFaults);
        if (!faults.fullDiskPossible()) std::cout << "full disk: left out (the data folder is on a large file system)\n";

        PlantRunner::Options ro;
        ro.virtualClock = &clock;
        ro.speed = 1e9;  // no machine keeps up: the ticks run back to back
        // After the last day the run ends at the first scan that has every planned batch
        // stored, so that the stored batches can be checked against the planned ones.
        endS_ = options_.days * 86400.0;
        ro.runForS = endS_ + 4 * 3600.0;
        PlantRunner runner(app, ro);
        runner_ = &runner;
        runner.beforeScan([&] {
            if (clock.monotonicSeconds() < endS_) {
                faults.tick(clock.monotonicSeconds());
            } else if (!finishing_) {
                // The office delivers the orders it has sent and sends no more, so that
                // the plant runs out of work and every planned batch can be stored.
                faults.clear();
                site.finishDemo();
                finishing_ = true;
            }
            op.act();
        });
        runner.afterScan([&] { afterScan(app, clock, checks, faults); });
        runner.afterLink([&] { site.pump(); });
        try {
            runner.run();
        } catch (const std::exception& e) {
            checks.report(std::string("an exception escaped: ") + e.what());
        }
        faults.clear();
        checks.checkStored();
        report(app, checks, faults, op);
        return checks.clean() ? 0 : 1;
    }

private:
    void afterScan(Application& app, const VirtualClock& clock, cases::PlantInvariants& checks,
                   const soak::FaultInjector& faults) {
        Plant& plant = app.plant();
        const double now = clock.monotonicSeconds();
        checks.afterScan(now);
        if (plant.planned[1].LimitCopy != kPlanMark && plant.panel.lamp(Lamp::WeighingStart) == 1) {
            // The head order planned again before its first batch (a new list from the
            // office, a moisture reading) replaces what was noted for it.
            const auto& noted = checks.planned();
            if (!noted.empty() && noted.back().truck == plant.orders[1].CarNo && noted.back().design == plant.orders[1].SN &&
                plant.DaySerial == serialAtNote_) {
                checks.forgetLastPlanned();
            }
            checks.notePlanned(plant);
            serialAtNote_ = plant.DaySerial;
            plant.planned[1].LimitCopy = kPlanMark;
        }
        if (plant.AlarmQueue != lastQueue_) noteAlarms(plant);
        if (now >= options_.traceFromS && now <= options_.traceToS && now >= nextTraceS_) {
            nextTraceS_ = now + 5;
            trace(plant, now, faults);
        }
        if (checks.violations().size() != violationsSeen_) {
            violationsSeen_ = checks.violations().size();
            std::printf("t %.0f s (day %d): %s; fault in force: %s\n", now, static_cast<int>(now / 86400) + 1,
                        checks.violations().back().c_str(), faults.current().empty() ? "none" : faults.current().c_str());
            std::fflush(stdout);
        }
        if (now >= nextDayS_) endOfDay(plant, faults);
        // Out of real time: the run winds down as at its last day, the figures so far.
        if (options_.wallLimitS > 0 && now < endS_ && (++wallCheck_ % 4096) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count() > options_.wallLimitS) {
            std::printf("wall limit reached at plant day %.2f: winding down\n", now / 86400);
            endS_ = now;
        }
        if (now > endS_ + 4 * 3600.0) runner_->requestStop();
        if (now >= endS_ && faults.current().empty()) {
            double planned = 0;
            for (const cases::PlannedOrder& o : checks.planned()) planned += o.batches;
            if (plant.DaySerial == planned && plant.panel.lamp(Lamp::WeighingStart) == 0) runner_->requestStop();
        }
    }

    // Every entry that was not waiting at the last scan is a new alarm: counted by its
    // text, and a scale alarm marks the batch under way as stopped on an alarm.
    void noteAlarms(const Plant& plant) {
        std::set<std::string> before;
        for (int i = 1; const auto e = alarmAt(lastQueue_, i); ++i) before.insert(e->key());
        for (int i = 1; const auto e = alarmAt(plant.AlarmQueue, i); ++i) {
            if (before.count(e->key()) != 0) continue;
            ++alarmsByCause_[trimmed(alarmMessage(*e))];
            if (!e->isPlantAlarm()) stoppedBatches_.insert(static_cast<long>(plant.DaySerial) + 1);
        }
        lastQueue_ = plant.AlarmQueue;
    }

    void endOfDay(const Plant& plant, const soak::FaultInjector& faults) {
        DayFigures f;
        f.day = ++day_;
        f.rssKb = procStatusKb("VmRSS").value_or(0);
        f.checkerKb = static_cast<long>(checks_->keptBytes() / 1024);
        const struct mallinfo2 heap = ::mallinfo2();
        f.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
        f.fds = openDescriptors();
        const std::size_t diagNow = linesIn(diag().filePath());
        f.diagLines = diagNow - diagSeen_;
        diagSeen_ = diagNow;
        f.stored = plant.DaySerial;
        days_.push_back(f);
        nextDayS_ += 86400;
        std::printf("day %d: %.0f batches stored, %zu orders planned, %zu alarms, VmRSS %ld kB (checker %ld kB, heap in use %ld kB), "
                    "%d descriptors, %zu diagnostic lines, CPU %.0f s%s%s\n",
                    f.day, f.stored, checks_->planned().size(), alarmTotal(), f.rssKb, f.checkerKb, f.heapKb, f.fds, f.diagLines, cpuSeconds(),
                    faults.current().empty() ? "" : ", in force: ", faults.current().c_str());
        std::fflush(stdout);
    }

    void trace(const Plant& plant, double now, const soak::FaultInjector& faults) {
        std::printf("%.1f steps", now);
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            std::printf(" %s/%d", formatGeneral(stepValue(plant.scales[s].step)).c_str(), plant.scales[s].CurBatch);
        }
        std::printf(" kg");
        for (int s = 1; s <= plant.ScaleCount; ++s) std::printf(" %s", formatNumber(plant.Weights[s], "0.#").c_str());
        std::printf(" bin %.1f belt %.1f door %.1f", model_->intermediateBinKg(), model_->beltKg(), model_->doorPosition());
        std::printf(" load %d/%d after %d mixer %d serial %.0f lamps %d%d order %.0f/%.0f alarms '%s' fault '%s'\n",
                    plant.mixer.LoadCycle, plant.mixer.LoadBatchNo, plant.mixer.AfterCycle, plant.mixer.MixerPhase,
                    plant.DaySerial, plant.panel.lamp(Lamp::WeighingStart), plant.panel.lamp(Lamp::DischargeStart),
                    plant.orders[1].SN, static_cast<double>(plant.orders[1].CarNo), plant.AlarmQueue.c_str(),
                    faults.current().c_str());
    }

    std::size_t alarmTotal() const {
        std::size_t n = 0;
        for (const auto& [text, count] : alarmsByCause_) n += static_cast<std::size_t>(count);
        return n;
    }

    void report(const Application& app, const cases::PlantInvariants& checks, const soak::FaultInjector& faults,
                const SimOperator& op) {
        const Plant& plant = app.plant();
        std::printf("\n== soak, seed %u: %.2f plant days (%d whole), %lld scans, CPU %.0f s\n", options_.seed,
                    app.clock().monotonicSeconds() / 86400, day_, app.scans(), cpuSeconds());
        int batches = 0;
        for (const cases::PlannedOrder& o : checks.planned()) batches += o.batches;
        std::printf("orders planned: %zu; batches planned: %d; stored: %.0f; batches with a scale alarm: %zu\n",
                    checks.planned().size(), batches, plant.DaySerial, stoppedBatches_.size());
        std::printf("operator: %d weighing starts, %d discharge starts, %d alarm answers\n", op.weighingStarts(),
                    op.dischargeStarts(), op.alarmAnswers());
        std::printf("faults injected:");
        for (const auto& [kind, n] : faults.begun()) std::printf(" %s %d;", soak::faultName(kind), n);
        std::printf("\nalarms by cause:\n");
        for (const auto& [text, n] : alarmsByCause_) std::printf("  %6d  %s\n", n, text.c_str());
        std::printf("invariant violations: %zu\n", checks.violations().size());
        for (const std::string& v : checks.violations()) std::printf("  VIOLATION: %s\n", v.c_str());
        if (!days_.empty()) {
            const DayFigures& first = days_.front();
            const DayFigures& last = days_.back();
            std::printf("VmRSS day %d: %ld kB, day %d: %ld kB (growth %+ld kB); descriptors %d → %d (%+d)\n", first.day,
                        first.rssKb, last.day, last.rssKb, last.rssKb - first.rssKb, first.fds, last.fds,
                        last.fds - first.fds);
            // The checker keeps every planned order for the final comparison with the
            // stored rows: what the program itself grew by is the rest.
            std::printf("without the checker's record of the planned orders (%ld kB → %ld kB): growth %+ld kB\n",
                        first.checkerKb, last.checkerKb,
                        (last.rssKb - last.checkerKb) - (first.rssKb - first.checkerKb));
            // Resident pages the allocator keeps after their blocks came back are not a leak;
            // the heap in use tells them apart.
            std::printf("heap in use day %d: %ld kB, day %d: %ld kB; without the checker's record: growth %+ld kB\n",
                        first.day, first.heapKb, last.day, last.heapKb,
                        (last.heapKb - last.checkerKb) - (first.heapKb - first.checkerKb));
            std::printf("diagnostic lines per day:");
            for (const DayFigures& d : days_) std::printf(" %zu", d.diagLines);
            std::printf("\n");
        }
        std::printf("faults, in order:\n%s", faults.journal().c_str());
    }

    Options options_;
    std::filesystem::path scratch_;
    std::string lastQueue_;
    std::map<std::string, int> alarmsByCause_;
    std::set<long> stoppedBatches_;
    std::vector<DayFigures> days_;
    int day_ = 0;
    double nextDayS_ = 86400;
    std::size_t diagSeen_ = 0;
    const cases::PlantInvariants* checks_ = nullptr;
    PlantRunner* runner_ = nullptr;
    const PlantModel* model_ = nullptr;
    double endS_ = 0;
    bool finishing_ = false;
    double nextTraceS_ = 0;
    long wallCheck_ = 0;
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    double serialAtNote_ = -1;
    std::size_t violationsSeen_ = 0;
};

bool takeOption(const std::string& arg, const char* name, std::string& value) {
    const std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    value = arg.substr(prefix.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    o.seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string v;
        if (takeOption(arg, "--days", v)) {
            o.days = std::atoi(v.c_str());
        } else if (takeOption(arg, "--seed", v)) {
            o.seed = static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        } else if (takeOption(arg, "--data-dir", v)) {
            o.dataDir = v;
        } else if (takeOption(arg, "--mean-gap-h", v)) {
            o.meanGapH = std::atof(v.c_str());
        } else if (takeOption(arg, "--trace", v)) {
            o.traceFromS = std::atof(v.c_str());
            o.traceToS = v.find(',') == std::string::npos ? o.traceFromS + 600 : std::atof(v.c_str() + v.find(',') + 1);
        } else if (takeOption(arg, "--only", v)) {
            o.onlyFaults = v;
        } else if (takeOption(arg, "--wall-limit-s", v)) {
            o.wallLimitS = std::atof(v.c_str());
        } else {
            std::cerr << "usage: soak [--days=30] [--seed=N] [--data-dir=DIR] [--mean-gap-h=2] [--trace=FROM_S[,TO_S]] [--wall-limit-s=S] [--only=FAULT,...]\n";
            return 2;
        }
    }
    std::printf("soak: seed %u, %d plant days, faults every %.1f plant hours on average\n", o.seed, o.days, o.meanGapH);
    std::fflush(stdout);
    // The per-user settings, the diagnostic log and the printer's capture stay outside the
    // data folder, so that the full disk is the data folder's alone.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("kelmar-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "state");
    std::filesystem::create_directories(scratch / "config");
    ::setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    if (o.dataDir.empty()) o.dataDir = scratch / "data";
    kelmar::diag().setDirectory(scratch / "state" / "kelmar");
    kelmar::diag().setRotateBytes(std::size_t{1} << 40);
    const int status = Soak(o, scratch).run();
    std::printf("diagnostic log: %s\n", kelmar::diag().filePath().c_str());
    return status;
}
