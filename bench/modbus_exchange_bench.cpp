// Remote I/O over the loopback against the plant process (kelmar-simplant, started
// here at real time): the time of one scan's exchange (inputs in, two changed rows
// out) with its median and 99th percentile, the requests per scan, and the lateness
// of the scans of a controller that weighs an order through that link on a 30 ms
// timer. Run: ./build/bench/modbus_exchange_bench
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/seed_plant.h"
#include "control/plant_commands.h"
#include "io/io_image.h"
#include "modbus/modbus_card.h"
#include "orders/order_set.h"

namespace kelmar {
namespace {

const std::string kMap = std::string(KELMAR_DOCS_DIR) + "/io-map-simulated.ini";

// The plant process for the length of one benchmark; its port read from its first line.
class PlantProcess {
public:
    explicit PlantProcess(const std::vector<std::string>& extra = {}) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            std::vector<std::string> args{KELMAR_SIMPLANT_PROGRAM, "--io-map", kMap, "--listen", "127.0.0.1:0"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(KELMAR_SIMPLANT_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        std::smatch m;
        if (std::regex_search(line, m, std::regex(":([0-9]+)$"))) port_ = std::stoi(m[1]);
    }
    ~PlantProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void setFigures(benchmark::State& state, const std::vector<double>& us, const char* prefix) {
    state.counters[std::string(prefix) + "median_us"] = percentile(us, 0.5);
    state.counters[std::string(prefix) + "p99_us"] = percentile(us, 0.99);
    state.counters[std::string(prefix) + "max_us"] = percentile(us, 1.0);
}

void BM_ScanExchange(benchmark::State& state) {
    PlantProcess plant;
    if (plant.port() == 0) {
        state.SkipWithError("kelmar-simplant did not start");
        return;
    }
    SystemClock clock;
    ModbusEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = plant.port();
    ModbusCard card(endpoint, *loadIoMap(kMap), clock);
    (void)card.initialize();
    for (int row = 1; row <= kOutputRows; ++row) (void)card.writeByte(outputRowOffset(row), 0, kModeNormal);
    (void)card.beginScan();
    std::vector<double> us;
    long long requests = 0;
    int flip = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long long before = card.requests();
        if (!card.beginScan()) state.SkipWithError("exchange failed");
        // A scan that changes two rows apart: a scale's feed and the plant row.
        flip ^= 1;
        (void)card.writeByte(outputRowOffset(8), 0x60 * flip, kModeNormal);
        (void)card.writeByte(outputRowOffset(16), flip, kModeNormal);
        (void)card.endScan();
        requests += card.requests() - before;
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        us.push_back(took * 1e6);
    }
    setFigures(state, us, "");
    state.counters["requests_per_scan"] = static_cast<double>(requests) / static_cast<double>(us.size());
}
BENCHMARK(BM_ScanExchange)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The controller at real time on a 30 ms timer, weighing one order through the link:
// how late each scan starts against its due time, and how long it runs.
void BM_ScanLatenessOverModbus(benchmark::State& state) {
    PlantProcess plant({"--operator", "auto"});
    if (plant.port() == 0) {
        state.SkipWithError("kelmar-simplant did not start");
        return;
    }
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("kelmar-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    SystemClock clock;
    (void)seedDataFolder(root / "data", clock);
    ModbusEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = plant.port();
    ModbusCard card(endpoint, *loadIoMap(kMap), clock);
    AppEnvironment env;
    env.dataDir = root / "data";
    env.settingsFile = root / "settings.ini";
    env.clock = &clock;
    env.card = [&card](const Plant&) { return &card; };
    env.devicePath = [](int) { return std::string(); };
    Application app(std::move(env));
    app.start();
    Plant& p = app.plant();
    const SeedDesign& design = seedDesigns().front();
    p.orders[1] = OrderEntry{static_cast<double>(design.code), design.name, 3.0F, 77, " ", ""};
    PlanningContext planning{p, app.mimicView(), app.time(), [&](int row) { app.io().TenKeyLedOutPut(row); }};
    (void)OrderSet(planning);
    p.panel.Lamp[2][1] = 1;
    (void)app.commands().weighingStart();

    std::vector<double> lateUs, runUs;
    const long long before = card.requests();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto due = begin;
        const auto end = begin + std::chrono::seconds(state.range(0));
        while (due < end) {
            std::this_thread::sleep_until(due);
            const auto start = std::chrono::steady_clock::now();
            app.scanTick();
            const auto done = std::chrono::steady_clock::now();
            lateUs.push_back(std::chrono::duration<double, std::micro>(start - due).count());
            runUs.push_back(std::chrono::duration<double, std::micro>(done - start).count());
            // A late scan is not made up: the next is due one period after this one was.
            due += std::chrono::milliseconds(kScanPeriodMs);
            if (due < done) due = done;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    setFigures(state, lateUs, "late_");
    setFigures(state, runUs, "scan_");
    state.counters["scans"] = static_cast<double>(lateUs.size());
    state.counters["requests_per_scan"] = static_cast<double>(card.requests() - before) / static_cast<double>(lateUs.size());
    app.endOfWork();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ScanLatenessOverModbus)->Arg(20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmar
