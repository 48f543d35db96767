// How long the production store takes: one batch row is written at the end of every
// batch (open, seek, add, commit with a full sync, close), and the day totals are read
// at start-up and whenever the working date changes, from a month of up to 10 000 rows.
#include "records/production_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/format.h"
#include "platform/database.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

constexpr int kMonthRows = 10000;

// A scratch data folder with the plant set up like a typical 8-scale plant.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "kelmar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        plant.DataPath = path.string();
        plant.WorkDate = "20261215";
        for (int s = 1; s <= 8; ++s) plant.scales[s].Pnt = s == 7 ? 1 : 0;
        const struct { int bin, scale; } inUse[] = {{1, 1},  {2, 2},  {6, 3},  {7, 4},  {8, 5},  {11, 6}, {12, 7},
                                                    {13, 7}, {16, 8}, {17, 8}, {21, 9}, {22, 10}, {23, 10}};
        for (const auto& u : inUse) {
            plant.bins[u.bin].BnSe = 1;
            plant.bins[u.bin].BnSc = u.scale;
        }
        if (!prepareWorkDateStore(plant, plant.WorkDate)) std::abort();
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }

    void fillBatch(BatchRecord& r) const {
        r.PrD = "12-15";
        r.PTm = "101500";
        r.CCt = "23";
        r.SN = 25;
        r.Na = "25-18.0-120";
        r.M3 = 2.5f;
        r.CN = 1234;
        for (int b = 1; b <= 23; ++b) {
            r.SetKg[b] = 100.0f + static_cast<float>(b);
            r.ActKg[b] = 101.0f + static_cast<float>(b);
        }
    }

    fs::path path;
    Plant plant;
    DiagLog log{fs::path()};
    ScopedDiagLog guard{log};
};

void BM_SaveBatchRow(benchmark::State& state) {
    Scratch scratch;
    Plant& plant = scratch.plant;
    for (auto _ : state) {
        plant.DaySerial += 1;
        plant.BatchNo = static_cast<int>(plant.DaySerial);
        scratch.fillBatch(plant.finished[1]);
        if (!saveBatchRecord(plant)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveBatchRow)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);

// A month of kMonthRows rows; state.range(0) of them belong to the working date.
void BM_WkNugeRead(benchmark::State& state) {
    Scratch scratch;
    Plant& plant = scratch.plant;
    const int onWorkDate = static_cast<int>(state.range(0));
    {
        auto db = Database::open(*monthDatabasePath(plant, plant.WorkDate), productionSchema());
        if (!db) std::abort();
        BatchRecord r;
        scratch.fillBatch(r);
        const std::string sVal = packBinValues(plant, r.SetKg);
        const std::string aVal = packBinValues(plant, r.ActKg);
        Status filled = db->transaction([&](Database& d) -> Status {
            for (int i = 0; i < kMonthRows; ++i) {
                const bool today = i < onWorkDate;
                const std::string date = today ? plant.WorkDate : "202612" + formatNumber(1 + i % 14, "00");
                DbRow row{{"WkD", date},      {"TN", static_cast<double>(i + 1)},
                          {"PrD", "12-15"},   {"PTm", "101500"},
                          {"BN", static_cast<long long>(i + 1)},
                          {"SN", 25.0},       {"Na", "25-18.0-120"},
                          {"M3", 2.5},        {"CN", 1234.0},
                          {"SVal", sVal},     {"AVal", aVal}};
                if (Status added = d.add("S", row); !added) return added;
            }
            return {};
        });
        if (!filled) std::abort();
    }
    for (auto _ : state) {
        if (!wkNugeRead(plant)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(plant.DayVolume);
    }
    state.counters["DaySerial"] = plant.DaySerial;
}
BENCHMARK(BM_WkNugeRead)->Arg(kMonthRows / 30)->Arg(kMonthRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelmar
