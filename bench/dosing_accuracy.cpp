// How close the weighing comes to its set points, and how long a batch takes, on the
// seeded simulated plant run by the real program parts at full speed: the office
// sends its demonstration orders, a simulated operator starts them, every batch is
// stored as usual, and the accuracy is worked out afterwards from the stored set and
// weighed values. Halfway through, every gate pours a fifth slower, as when silos
// run low, so the free fall the plant has learned is suddenly wrong.
//
//   dosing_accuracy [batches=500] [seed=1] [trace | trace=FROM-TO]
//
// (The seed is taken for the command line's sake; the simulated site builds its plant
// from its own fixed seed, so every run sees the same gates.) "trace" prints a timeline
// of door openings 10 to 13 of every run to the error stream.
//
// Four runs: the classic dosing rule and "aim at the set point", each with the mixer
// door held for its door time and with "close when empty".
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/plant_runner.h"
#include "app/seed_plant.h"
#include "app/sim_operator.h"
#include "app/sim_site.h"
#include "control/mixer_phases.h"
#include "core/settings_names.h"
#include "control/plant_commands.h"
#include "control/weighing_sequencer.h"
#include "core/format.h"
#include "dosing_accuracy_watch.h"
#include "platform/database.h"
#include "records/batch_accuracy.h"
#include "records/production_store.h"

namespace kelmar {
namespace {

enum class MaterialClass { Aggregate, Cement, Water, Admixture };
constexpr const char* kClassNames[] = {"aggregate", "cement", "water", "admixture"};

MaterialClass classOf(int bin) {
    if (bin <= 10) return MaterialClass::Aggregate;
    if (bin <= 15) return MaterialClass::Cement;
    if (bin <= 20) return MaterialClass::Water;
    return MaterialClass::Admixture;
}

// Batching tolerances of ASTM C94 as the issue of accuracy is usually judged: cement
// ±1 % of the cumulative weight on a cumulative scale, aggregates ±2 %, water ±1 %,
// admixtures ±3 %.
double astmTolerancePct(MaterialClass c) {
    switch (c) {
        case MaterialClass::Aggregate: return 2;
        case MaterialClass::Cement: return 1;
        case MaterialClass::Water: return 1;
        case MaterialClass::Admixture: return 3;
    }
    return 0;
}

struct ClassStats {
    std::vector<double> errorsPct;
    int inside = 0;
};

struct RunResult {
    std::map<MaterialClass, ClassStats> classes;
    std::vector<double> weighingS;  // per batch: first scale feeding to last scale weighed
    std::vector<double> cycleS;     // door opening to the next door opening within an order
    double leftInMixerKg = 0;       // most material still in the mixer when the door shut
    CycleParts parts;
    int batches = 0;
    double plantHours = 0;
};

// The states of a scale from selecting a bin to having weighed the last one.
bool isWeighingState(Step step) {
    return stepTenths(step) >= stepTenths(Step::SelectBin) && stepTenths(step) < stepTenths(Step::Weighed);
}

struct Mode {
    bool aim;
    bool closeWhenEmpty;
};

std::vector<DbRow> storedRows(const std::filesystem::path& dataDir) {
    std::vector<DbRow> rows;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MzSvD", 0) != 0 || name == "MzSvD.Mdb" || entry.path().extension() != ".Mdb") continue;
        auto db = Database::open(entry.path(), productionSchema());
        if (!db) continue;
        auto s = db->rows("S");
        if (s) rows.insert(rows.end(), s->begin(), s->end());
    }
    return rows;
}

RunResult run(const Mode& mode, int batches, std::uint32_t seed, TraceWatch trace) {
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("kelmar-accuracy-" + std::to_string(::getpid()) + "-" + std::to_string(mode.aim) +
                          std::to_string(mode.closeWhenEmpty));
    std::filesystem::remove_all(dataDir);
    VirtualClock clock(SystemClock().now());
    if (!seedDataFolder(dataDir / "ZiRever", clock)) std::cerr << "seeding was incomplete\n";

    SimulatedSite site(clock, {}, dataDir / "sim");
    AppEnvironment env;
    env.dataDir = dataDir / "ZiRever";
    env.settingsFile = dataDir / "settings.ini";
    env.clock = &clock;
    env.card = [&site, seed](const Plant& plant) {
        (void)seed;
        return site.makeCard(plant);
    };
    env.devicePath = [&site](int n) { return site.devicePath(n); };
    Application app(std::move(env));
    site.watchPorts(app.ports());
    app.start();
    Plant& plant = app.plant();
    for (int s = 1; s <= plant.ScaleCount; ++s) plant.scales[s].AimSet = mode.aim ? 1 : 0;
    plant.settings.limit(Limit::CloseWhenEmpty) = mode.closeWhenEmpty ? 1 : 0;
    if (!plant.ShippingLinkOn) app.commands().switchShippingLink();
    site.startDemo(SimulatedSite::demoOrders());
    SimOperator op(*site.card(), clock);
    PlantModel& sim = site.card()->plant();

    RunResult result;
    std::atomic<bool> stop{false};
    // Per scale: when its current weighing began, and the durations of its weighings.
    std::vector<double> began(static_cast<std::size_t>(plant.ScaleCount) + 1, -1);
    std::vector<bool> fed(static_cast<std::size_t>(plant.ScaleCount) + 1, false);
    std::vector<std::vector<double>> durations(static_cast<std::size_t>(plant.ScaleCount) + 1);
    std::vector<Step> last(static_cast<std::size_t>(plant.ScaleCount) + 1, Step::Idle);
    CycleWatch cycleWatch;
    int lastPhase = 0, lastOpenBatch = 0, openings = 0;
    double lastOpenAt = -1;
    bool slowed = false;
    double now = 0;

    PlantRunner::Options options;
    options.virtualClock = &clock;
    options.speed = 1e9;  // as fast as the machine goes
    options.stop = &stop;
    PlantRunner loop(app, options);
    loop.beforeScan([&] {
        op.act();
        now = loop.plantSeconds();
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            const Step step = plant.scales[s].step;
            const auto i = static_cast<std::size_t>(s);
            // A scale's round of weighing runs from selecting its first bin until it
            // is done weighing; several states can pass within one scan (a scale
            // that finishes last goes straight on to discharge, one without a set
            // point from done to selecting), so the round is told by ranges of states.
            // Its time counts from the first feeding (waiting for the start
            // permission or the operator is not weighing); 0 when it fed nothing.
            const bool inRound = isWeighingState(step);
            if (inRound && !isWeighingState(last[i])) {
                began[i] = -1;
                fed[i] = false;
            }
            if (inRound && step != Step::SelectBin && !fed[i]) {
                began[i] = now;
                fed[i] = true;
            }
            if (!inRound && isWeighingState(last[i])) durations[i].push_back(fed[i] ? now - began[i] : 0.0);
            last[i] = step;
        }
        const int phase = plant.mixer.MixerPhase;
        if (phase == static_cast<int>(MixerPhase::Open) && lastPhase != phase) {
            const int batch = plant.mixer.MixBatchNo;
            if (lastOpenAt >= 0 && batch == lastOpenBatch + 1) result.cycleS.push_back(now - lastOpenAt);
            lastOpenAt = now;
            lastOpenBatch = batch;
            ++openings;
        }
        if (phase == static_cast<int>(MixerPhase::Idle) && lastPhase == static_cast<int>(MixerPhase::Closing)) {
            result.leftInMixerKg = std::max(result.leftInMixerKg, sim.mixerKg());
        }
        lastPhase = phase;
        cycleWatch.observe(now, plant, sim, result.parts);
        trace.observe(now, openings, plant, sim);
        if (!slowed && openings >= batches / 2) {
            // The silos run low: every gate pours a fifth slower from now on.
            for (int s = 1; s <= kScaleRows; ++s) {
                for (int g = 1; g <= kBinsPerScale; ++g) sim.faults().gateShortfall[s][g] = 0.2;
            }
            slowed = true;
        }
        if (openings >= batches) stop.store(true);
    });
    loop.afterLink([&] { site.pump(); });
    loop.run();  // ends the work in order once stopped
    result.plantHours = loop.plantSeconds() / 3600;

    // A batch's weighing time is that of its slowest scale.
    std::size_t n = 0;
    for (int s = 1; s <= plant.ScaleCount; ++s) n = std::max(n, durations[static_cast<std::size_t>(s)].size());
    for (std::size_t k = 0; k < n; ++k) {
        double slowest = 0;
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            const auto& d = durations[static_cast<std::size_t>(s)];
            if (k < d.size()) slowest = std::max(slowest, d[k]);
        }
        result.weighingS.push_back(slowest);
    }

    // Accuracy from the stored rows; cement is judged on its scale's cumulative weight.
    for (const DbRow& row : storedRows(dataDir / "ZiRever")) {
        const auto errors = batchErrors(row.text("SVal"), row.text("AVal"));
        std::map<int, const BinError*> byBin;
        for (const BinError& e : errors) byBin[e.bin] = &e;
        ++result.batches;
        for (const BinError& e : errors) {
            const MaterialClass c = classOf(e.bin);
            ClassStats& stats = result.classes[c];
            stats.errorsPct.push_back(e.errorPct());
            double judgedPct = std::abs(e.errorPct());
            if (c == MaterialClass::Cement) {
                const int s = plant.bins[e.bin].BnSc;
                double set = 0, act = 0;
                for (int j = 1; j <= plant.scales[s].BinCount; ++j) {
                    const int b = binAtPosition(plant, s, j);
                    const auto found = byBin.find(b);
                    if (found != byBin.end()) {
                        set += found->second->setKg;
                        act += found->second->actualKg;
                    }
                    if (b == e.bin) break;
                }
                judgedPct = set > 0 ? std::abs(act - set) / set * 100 : 0;
            }
            if (judgedPct <= astmTolerancePct(c) + 1e-9) ++stats.inside;
        }
    }
    std::filesystem::remove_all(dataDir);
    return result;
}

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double stddev(const std::vector<double>& v) {
    const double m = mean(v);
    double sum = 0;
    for (double x : v) sum += (x - m) * (x - m);
    return v.size() < 2 ? 0 : std::sqrt(sum / static_cast<double>(v.size() - 1));
}

std::string cell(double value, const char* pattern, int width) { return alignRight(formatNumber(value, pattern), width); }

void printAccuracy(const char* title, const RunResult& r) {
    std::cout << "\n" << title << " (" << r.batches << " batches stored, " << formatNumber(r.plantHours, "0.0")
              << " plant hours)\n\n";
    std::cout << "| class | count | mean error % | std. dev. % | worst % | inside ASTM C94 |\n";
    std::cout << "|---|---:|---:|---:|---:|---:|\n";
    for (int c = 0; c < 4; ++c) {
        const auto found = r.classes.find(static_cast<MaterialClass>(c));
        if (found == r.classes.end()) continue;
        const ClassStats& s = found->second;
        double worst = 0;
        for (double e : s.errorsPct) {
            if (std::abs(e) > std::abs(worst)) worst = e;
        }
        std::cout << "| " << kClassNames[c] << " | " << s.errorsPct.size() << " | " << cell(mean(s.errorsPct), "0.000", 0)
                  << " | " << cell(stddev(s.errorsPct), "0.000", 0) << " | " << cell(worst, "0.00", 0) << " | "
                  << cell(100.0 * s.inside / std::max<std::size_t>(1, s.errorsPct.size()), "0.00", 0) << " % |\n";
    }
}

}  // namespace
}  // namespace kelmar

int main(int argc, char** argv) {
    using namespace kelmar;
    const int batches = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 1);
    TraceWatch trace(0, 0);
    if (argc > 3 && std::string(argv[3]).rfind("trace", 0) == 0) {
        const std::string arg = argv[3];
        const auto dash = arg.find('-');
        trace = arg.size() > 6 && arg[5] == '=' && dash != std::string::npos
                    ? TraceWatch(std::atoi(arg.substr(6, dash - 6).c_str()), std::atoi(arg.substr(dash + 1).c_str()))
                    : TraceWatch(10, 13);
    }
    struct Named {
        const char* name;
        Mode mode;
    };
    const Named runs[] = {
        {"classic rule, door time", {false, false}},
        {"aim at the set point, door time", {true, false}},
        {"classic rule, close when empty", {false, true}},
        {"aim at the set point, close when empty", {true, true}},
    };
    std::vector<RunResult> results;
    for (const Named& r : runs) {
        std::cerr << "running: " << r.name << " ...\n";
        results.push_back(run(r.mode, batches, seed, trace));
    }
    std::cout << "# Dosing accuracy on the seeded simulated plant: " << batches
              << " batches per run, gates 20 % slower from the middle of each run\n";
    printAccuracy("Classic rule (stop at the lower limit)", results[0]);
    printAccuracy("Aim at the set point", results[1]);
    std::cout << "\n| run | batches | mean weighing time s | mean cycle time s | most left in mixer kg |\n";
    std::cout << "|---|---:|---:|---:|---:|\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        std::cout << "| " << runs[i].name << " | " << results[i].batches << " | "
                  << formatNumber(mean(results[i].weighingS), "0.0") << " | "
                  << formatNumber(mean(results[i].cycleS), "0.0") << " | "
                  << formatNumber(results[i].leftInMixerKg, "0.0") << " |\n";
    }
    std::cout << "\nWhere a cycle's time goes (means, s)\n\n| run | door open → mixer empty | door open → "
                 "door closing | closed mixer waits | loading | loaded → C.W.A weighed the next batch | "
                 "C.W.A round (loading + that) |\n";
    std::cout << "|---|---:|---:|---:|---:|---:|---:|\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const CycleParts& p = results[i].parts;
        std::cout << "| " << runs[i].name << " | " << formatNumber(mean(p.doorOpenToEmptyS), "0.0") << " | "
                  << formatNumber(mean(p.doorOpenToClosingS), "0.0") << " | " << formatNumber(mean(p.closedWaitS), "0.0")
                  << " | " << formatNumber(mean(p.loadingS), "0.0") << " | "
                  << formatNumber(mean(p.loadedToCwaWeighedS), "0.0") << " | "
                  << formatNumber(mean(p.loadingS) + mean(p.loadedToCwaWeighedS), "0.0") << " |\n";
    }
    return 0;
}
