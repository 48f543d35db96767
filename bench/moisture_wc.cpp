// The water–cement ratio of every batch over a shift of wandering sand moisture, on the
// seeded simulated plant run by the real program parts at full speed. The sand of S1
// and S2 wanders from 3 % up towards 6 % over the shift, with a wet load at 60 % of it
// that puts 2 % more on top; the gravel stays at the 1 % the operator typed. Two runs
// on the same plant and the same moisture: (a) the operator types the sand moisture
// once at the start of the shift, as operators do; (b) probes in S1's and S2's gates
// measure it while the sand flows. Each batch's true free water (the water scale's
// water and the aggregates' surface water) over its true cement, as the simulated
// mixer received them, is set against the design's.
//
//   moisture_wc [shift-hours=8] [rows=12] [flat]
//
// "flat" holds the sand at the moisture typed at the start: what is left of the error is
// the weighing's own. MOISTURE_WC_SPLIT=1 in the environment prints where the error comes
// from (delivered against weighed, weighed and set w/c); MOISTURE_WC_TRACE=1 the sand and
// water scales' steps and the measured moisture for four minutes around the wet load.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/plant_runner.h"
#include "app/seed_plant.h"
#include "app/sim_operator.h"
#include "app/sim_site.h"
#include "control/plant_commands.h"
#include "control/mixer_phases.h"
#include "core/format.h"
#include "core/settings_names.h"
#include "io/io_map.h"
#include "orders/moisture_replan.h"
#include "platform/database.h"
#include "records/batch_accuracy.h"
#include "records/production_store.h"

namespace kelmar {
namespace {

constexpr int kDesign = 2524;
constexpr int kSandBins[] = {6, 7};
constexpr double kGravelPct = 1.0;

// The sand's moisture at `t` of a shift of `shift` seconds: 3 % rising to 6 % along a
// half cosine, and the wet load at 60 % of the shift; S2 runs 0.3 % drier.
bool gFlat = false;  // "flat": the sand stays at 5 %, typed right: what the weighing alone gives

double sandPct(double t, double shift, int bin) {
    if (gFlat) return bin == 7 ? 4.7 : 5.0;
    const double x = std::clamp(t / shift, 0.0, 1.0);
    double pct = 3.0 + 3.0 * (1 - std::cos(std::numbers::pi * x)) / 2;
    if (x >= 0.6) pct += 2.0;
    return bin == 7 ? pct - 0.3 : pct;
}

// The design's free water over its cement.
double designRatio() {
    for (const SeedDesign& d : seedDesigns()) {
        // Quantities of G1, G2, S1, S2, C1, C2, W1, AD1..AD3.
        if (d.code == kDesign) return d.perM3[6] / (d.perM3[4] + d.perM3[5]);
    }
    return 0;
}

struct BatchRow {
    double hour = 0;        // plant time of the door opening, h
    double truePct = 0;     // S1's moisture leaving the bin at the door opening, %
    double appliedPct = 0;  // the moisture of S1 the batch was planned (or corrected) with, %
    double errorPct = 0;    // true w/c against the design's, %
    double weighedCement = 0, weighedWater = 0, surfaceWater = 0;  // from the batch's weighed values, kg
    double setRatio = 0;    // the batch's set water (and the surface water its set aggregates carry) over its set cement
};

struct RunResult {
    std::vector<BatchRow> rows;
    double plantHours = 0;
};

RunResult run(bool probes, double shiftHours) {
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("kelmar-moisture-" + std::to_string(::getpid()) + (probes ? "-probes" : "-typed"));
    std::filesystem::remove_all(dataDir);
    VirtualClock clock(SystemClock().now());
    if (!seedDataFolder(dataDir / "ZiRever", clock)) std::cerr << "seeding was incomplete\n";

    SimulatedSite site(clock, {}, dataDir / "sim");
    AppEnvironment env;
    env.dataDir = dataDir / "ZiRever";
    env.settingsFile = dataDir / "settings.ini";
    env.clock = &clock;
    env.card = [&site](const Plant& plant) { return site.makeCard(plant); };
    env.devicePath = [&site](int n) { return site.devicePath(n); };
    if (probes) {
        Result<IoMap> map = parseIoMap(
            "moisture S1 = input 20 range 6400..32000\n"
            "moisture S2 = input 21 range 6400..32000\n");
        if (!map) std::cerr << map.error().message << "\n";
        env.moistureProbes = map->probes();
    }
    Application app(std::move(env));
    site.watchPorts(app.ports());
    app.start();
    Plant& plant = app.plant();
    if (!plant.ShippingLinkOn) app.commands().switchShippingLink();
    // The automatic zero on, as operators keep it: what stays in a hopper after its
    // discharge is tared away rather than counted as the next batch's material.
    if (plant.panel.lamp(Lamp::AutoZero) != 1) app.commands().toggleAutoZero();
    // The simulated moisture is water per dry mass: the multiply formula.
    plant.settings.option(Option::MoistureDivide) = 0;
    SimulatedCard& card = *site.card();
    if (probes) card.fitProbes(plant, {6, 7});
    WetAggregates& wet = card.wet();
    const double shift = shiftHours * 3600;
    for (int g = 1; g <= 2; ++g) {
        wet.setMoisture(g, kGravelPct);
        wet.setWander(g, 0);
        wet.setLoadStep(g, 0);
        plant.aggregates.GravelMoisture[g] = static_cast<float>(kGravelPct);
    }
    for (int b : kSandBins) {
        wet.setMoisture(b, sandPct(0, shift, b));
        wet.setWander(b, gFlat ? 0.0 : 0.15);
        wet.setLoadStep(b, 0);  // the shift's own course takes the place of the loads' steps
        // Typed once at the start of the shift, from the morning's sample.
        plant.aggregates.SandMoisture[b - 5] = static_cast<float>(std::round(sandPct(0, shift, b) * 10) / 10);
    }
    std::deque<OrderToSend> orders;
    for (int i = 0; i < 4; ++i) orders.push_back({kDesign, 600, 1101 + i, "서울 제2공장"});
    site.startDemo(orders);
    SimOperator op(card, clock);

    RunResult result;
    std::atomic<bool> stop{false};
    PlantRunner::Options options;
    options.virtualClock = &clock;
    options.speed = 1e9;
    options.stop = &stop;
    PlantRunner loop(app, options);
    int lastPhase = 0;
    const bool trace = probes && std::getenv("MOISTURE_WC_TRACE") != nullptr;
    std::array<int, 5> traced{};
    loop.beforeScan([&] {
        op.act();
        const double now = loop.plantSeconds();
        for (int b : kSandBins) wet.setMoisture(b, sandPct(now, shift, b));
        if (trace && std::abs(now - 0.6 * shift) < 240) {
            // Around the wet load: the sand and water scales' steps, the measured moisture.
            const int steps[] = {static_cast<int>(plant.scales[3].step), plant.scales[3].CurBatch,
                                 static_cast<int>(plant.scales[6].step), plant.scales[6].CurBatch,
                                 static_cast<int>(plant.aggregates.SandMeasured[1].percent * 100)};
            if (!std::equal(std::begin(steps), std::end(steps), traced.begin())) {
                std::cerr << formatNumber(now - 0.6 * shift, "0.00") << " S1 scale " << steps[0] << "/" << steps[1]
                          << " water " << steps[2] << "/" << steps[3] << " measured " << steps[4]
                          << " planned water b1 " << plant.planned[1].SetKg[16] << " b2 " << plant.planned[2].SetKg[16]
                          << " doors " << result.rows.size() << "\n";
                std::copy(std::begin(steps), std::end(steps), traced.begin());
            }
        }
        const int phase = plant.mixer.MixerPhase;
        if (phase == static_cast<int>(MixerPhase::Open) && lastPhase != phase) {
            const int batch = plant.mixer.MixBatchNo;
            const double applied = batch >= 1 && batch <= kPlannedRows ? plant.discharged[batch].Moisture[6].percent
                                                                       : appliedMoisture(plant.aggregates, 6);
            BatchRow row{now / 3600, wet.flowingMoisture(6), applied, 0};
            result.rows.push_back(row);
        }
        lastPhase = phase;
        if (now >= shift) stop.store(true);
    });
    loop.afterLink([&] { site.pump(); });
    loop.run();
    result.plantHours = loop.plantSeconds() / 3600;

    const double design = designRatio();
    const auto& mixed = card.plant().mixerBatches().done();
    const std::size_t n = std::min(mixed.size(), result.rows.size());
    result.rows.resize(n);
    for (std::size_t i = 0; i < n; ++i) result.rows[i].errorPct = (mixed[i].waterCementRatio() / design - 1) * 100;
    // The stored rows in order: each batch's weighed and set values, and its moisture.
    std::vector<DbRow> stored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir / "ZiRever")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MzSvD", 0) != 0 || name == "MzSvD.Mdb" || entry.path().extension() != ".Mdb") continue;
        auto db = Database::open(entry.path(), productionSchema());
        if (!db) continue;
        if (auto rows = db->rows("S")) stored.insert(stored.end(), rows->begin(), rows->end());
    }
    std::sort(stored.begin(), stored.end(), [](const DbRow& a, const DbRow& b) {
        return std::make_pair(a.text("WkD"), a.real("TN")) < std::make_pair(b.text("WkD"), b.real("TN"));
    });
    for (std::size_t i = 0; i < n && i < stored.size(); ++i) {
        BatchRow& r = result.rows[i];
        double setWater = 0, setCement = 0;
        for (const BinError& e : batchErrors(stored[i].text("SVal"), stored[i].text("AVal"))) {
            if (e.bin >= 11 && e.bin <= 15) r.weighedCement += e.actualKg, setCement += e.setKg;
            if (e.bin >= 16 && e.bin <= 18) r.weighedWater += e.actualKg, setWater += e.setKg;
            if (e.bin <= 10) {
                const double m = e.bin <= 5 ? kGravelPct : r.truePct - (e.bin == 7 ? 0.3 : 0.0);
                r.surfaceWater += e.actualKg * m / (100 + m);
                setWater += e.setKg * m / (100 + m);
            }
        }
        r.setRatio = setCement > 0 ? setWater / setCement : 0;
    }
    if (std::getenv("MOISTURE_WC_SPLIT") != nullptr) {
        // Where the error comes from, on average: delivered against weighed, weighed against set, set against design.
        double cement = 0, water = 0, weighedRatio = 0, setRatio = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const BatchRow& r = result.rows[i];
            if (r.weighedCement <= 0 || r.weighedWater <= 0) continue;
            cement += mixed[i].makeup.cementKg / r.weighedCement - 1;
            water += (mixed[i].makeup.waterKg - r.surfaceWater) / r.weighedWater - 1;
            weighedRatio += (r.weighedWater + r.surfaceWater) / r.weighedCement / design - 1;
            setRatio += r.setRatio / design - 1;
        }
        const double k = 100.0 / static_cast<double>(std::max<std::size_t>(1, n));
        std::cerr << "delivered/weighed cement " << cement * k << " %, scale water " << water * k
                  << " %; w/c of the weighed values " << weighedRatio * k << " %, of the set values " << setRatio * k
                  << " %\n";
    }
    std::filesystem::remove_all(dataDir);
    return result;
}

struct Summary {
    double meanAbs = 0, worst = 0;
    int beyond1 = 0, beyond3 = 0;
};

Summary summarize(const RunResult& r) {
    Summary s;
    for (const BatchRow& row : r.rows) {
        const double e = std::abs(row.errorPct);
        s.meanAbs += e;
        if (e > std::abs(s.worst)) s.worst = row.errorPct;
        if (e > 1) ++s.beyond1;
        if (e > 3) ++s.beyond3;
    }
    if (!r.rows.empty()) s.meanAbs /= static_cast<double>(r.rows.size());
    return s;
}

}  // namespace
}  // namespace kelmar

int main(int argc, char** argv) {
    using namespace kelmar;
    const double shiftHours = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 8.0;
    const int shown = argc > 2 ? std::max(0, std::atoi(argv[2])) : 12;
    gFlat = argc > 3 && std::string(argv[3]) == "flat";
    std::cerr << "running: typed moisture ...\n";
    const RunResult typed = run(false, shiftHours);
    std::cerr << "running: probes ...\n";
    const RunResult probed = run(true, shiftHours);

    std::cout << "# Water–cement ratio over a shift of " << formatNumber(shiftHours, "0.0")
              << " plant hours, design " << kDesign << " (w/c " << formatNumber(designRatio(), "0.000") << ")\n\n";
    std::cout << "| moisture | batches | mean abs. w/c error % | worst % | beyond 1 % | beyond 3 % |\n";
    std::cout << "|---|---:|---:|---:|---:|---:|\n";
    const std::pair<const char*, const RunResult*> runs[] = {{"typed at the start of the shift", &typed},
                                                             {"probes in S1 and S2", &probed}};
    for (const auto& [name, r] : runs) {
        const Summary s = summarize(*r);
        std::cout << "| " << name << " | " << r->rows.size() << " | " << formatNumber(s.meanAbs, "0.00") << " | "
                  << formatNumber(s.worst, "0.00") << " | " << s.beyond1 << " | " << s.beyond3 << " |\n";
    }
    // Every n-th batch side by side, and the batches around the wet load.
    std::cout << "\n| batch | hour | S1 true % | typed: applied % | typed: w/c error % | probes: applied % | "
                 "probes: w/c error % |\n|---:|---:|---:|---:|---:|---:|---:|\n";
    const std::size_t n = std::min(typed.rows.size(), probed.rows.size());
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; shown > 0 && i < n; i += std::max<std::size_t>(1, n / static_cast<std::size_t>(shown))) {
        picks.push_back(i);
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (probed.rows[i].hour >= 0.6 * shiftHours && probed.rows[i - 1].hour < 0.6 * shiftHours) {
            for (std::size_t k = i > 1 ? i - 1 : 0; k < std::min(n, i + 3); ++k) picks.push_back(k);
        }
    }
    std::sort(picks.begin(), picks.end());
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    for (std::size_t i : picks) {
        const BatchRow& a = typed.rows[i];
        const BatchRow& b = probed.rows[i];
        std::cout << "| " << i + 1 << " | " << formatNumber(b.hour, "0.00") << " | " << formatNumber(b.truePct, "0.00")
                  << " | " << formatNumber(a.appliedPct, "0.0") << " | " << formatNumber(a.errorPct, "0.00") << " | "
                  << formatNumber(b.appliedPct, "0.00") << " | " << formatNumber(b.errorPct, "0.00") << " |\n";
    }
    // How the errors spread.
    std::cout << "\n| abs. w/c error | typed | probes |\n|---|---:|---:|\n";
    const double edges[] = {0.5, 1, 2, 3, 5, 10, 1e9};
    double lower = 0;
    for (double upper : edges) {
        int a = 0, b = 0;
        for (const BatchRow& r : typed.rows) a += std::abs(r.errorPct) >= lower && std::abs(r.errorPct) < upper;
        for (const BatchRow& r : probed.rows) b += std::abs(r.errorPct) >= lower && std::abs(r.errorPct) < upper;
        std::cout << "| " << formatNumber(lower, "0.0") << (upper > 1e8 ? " % and more" : " – " + formatNumber(upper, "0.0") + " %")
                  << " | " << a << " | " << b << " |\n";
        lower = upper;
    }
    return 0;
}
