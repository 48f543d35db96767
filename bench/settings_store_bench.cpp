// What storing the zero offsets costs the scan: one SettingsStore::set (read the whole
// per-user file, write it through a temporary file, fsync, rename, fsync the folder) as
// the scan did it before, against handing the value to the settings writer as it does now.
// The file lives in $KELMAR_BENCH_DIR, else in the current folder (run it from a folder
// on the disk the program's settings live on, not from a RAM disk).
// Run: ./build/bench/settings_store_bench --benchmark_time_unit=us
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/settings_store.h"
#include "platform/settings_writer.h"

namespace {
namespace fs = std::filesystem;

fs::path benchFile() {
    const char* dir = std::getenv("KELMAR_BENCH_DIR");
    return (dir != nullptr && dir[0] != '\0' ? fs::path(dir) : fs::current_path()) / "kelmar-settings-bench.ini";
}

// A file the size of a working site's: the operator's messages, the ports, the access
// codes and the values of the settings block that are kept per user.
void fillLikeASite(kelmar::SettingsStore& store) {
    for (int n = 1; n <= 40; ++n) {
        (void)store.set("QuPanel", "SetG", "Value" + std::to_string(n), std::string(24, static_cast<char>('A' + n % 26)));
    }
}

// Twelve scales' offsets of six characters each, changing on every call.
std::string offsetsText(long long n) {
    std::string text;
    for (int s = 0; s < 12; ++s) {
        std::string field = std::to_string((n + s) % 1000);
        text += std::string(6 - field.size(), ' ') + field;
    }
    return text;
}

void BM_SettingsStoreSet(benchmark::State& state) {
    const fs::path file = benchFile();
    fs::remove(file);
    kelmar::SettingsStore store(file);
    fillLikeASite(store);
    long long n = 0;
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!store.set("QuPanel", "SetG", "SpanEd", offsetsText(++n))) state.SkipWithError("set failed");
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
    // The mean hides what the scan feels: the slowest single write.
    state.counters["max_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    fs::remove(file);
}
BENCHMARK(BM_SettingsStoreSet)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ZeroOffsetsHandedToTheWriter(benchmark::State& state) {
    const fs::path file = benchFile();
    fs::remove(file);
    kelmar::SettingsStore store(file);
    fillLikeASite(store);
    {
        kelmar::SettingsWriter writer(store);
        long long n = 0;
        for (auto _ : state) {
            writer.submit("QuPanel", "SetG", "SpanEd", offsetsText(++n), "zero offsets");
        }
        if (!writer.waitUntilWritten(std::chrono::seconds(10))) state.SkipWithError("not written");
    }
    fs::remove(file);
}
BENCHMARK(BM_ZeroOffsetsHandedToTheWriter)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
