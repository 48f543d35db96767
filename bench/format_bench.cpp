// How long the formats take: the scan rounds and formats a handful of weights and the
// sixteen currents every 30 ms, the stores pack 35 fields per column, and the loaders
// read them back. "ByDigits" is the general path the common values skip.
#include "core/format.h"

#include "core/format_by_digits.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace kelmar {
namespace {

const std::vector<double>& sampleWeights() {
    static const std::vector<double> weights = [] {
        std::vector<double> w;
        for (int i = 0; i < 64; ++i) w.push_back(i * 123.4567 - 300.125);
        return w;
    }();
    return weights;
}

void formatWith(benchmark::State& state, const char* pattern) {
    const auto& weights = sampleWeights();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatNumber(weights[i++ & 63], pattern));
    }
}

// The scan's own figures: a load cell's counts times its span, rounded to the scale's
// decimals twice (gross, then net) and shown; near a half the digits decide.
void BM_RoundWeight(benchmark::State& state) {
    int count = 819;
    for (auto _ : state) {
        count = count == 4095 ? 819 : count + 1;
        benchmark::DoNotOptimize(roundWith((count - 819) * 0.2873 - 12.5, "0.0"));
    }
}

void BM_RoundWeightByDigits(benchmark::State& state) {
    int count = 819;
    for (auto _ : state) {
        count = count == 4095 ? 819 : count + 1;
        benchmark::DoNotOptimize(val(formatNumberByDigits((count - 819) * 0.2873 - 12.5, "0.0")));
    }
}

void BM_FormatTwoDecimalsByDigits(benchmark::State& state) {
    const auto& weights = sampleWeights();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatNumberByDigits(weights[i++ & 63], "0.00"));
    }
}

void BM_FormatGeneralStep(benchmark::State& state) {
    const double steps[] = {0, 3, 3.3, 4, 4.6, 8, 10, 11, 12, 13, 14, 15};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatGeneral(steps[i++ % 12]));
    }
}

void BM_FormatWhole(benchmark::State& state) { formatWith(state, "0"); }
void BM_FormatTwoDecimals(benchmark::State& state) { formatWith(state, "0.00"); }
void BM_FormatZeroPadded(benchmark::State& state) { formatWith(state, "000.0"); }
void BM_FormatTenDecimals(benchmark::State& state) { formatWith(state, "0.0000000000"); }
void BM_FormatAligned(benchmark::State& state) { formatWith(state, "@@@@@"); }

void BM_Val(benchmark::State& state) {
    const std::vector<std::string> texts = {"  812", "356.8", "04.25", "-12.5kg", "01235", "abc"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(val(texts[i++ % texts.size()]));
    }
}

void BM_PackNumber(benchmark::State& state) {
    const auto& weights = sampleWeights();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(packNumber(weights[i++ & 63], "000.0", 5));
    }
}

// A whole 35-field column written and read back, as the production store does per row.
void BM_PackedColumnRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::string text;
        for (int bin = 1; bin <= 35; ++bin) {
            text = setPackedField(std::move(text), bin, 5, packNumber(bin * 37.3, "000.0", 5).text);
        }
        double sum = 0;
        for (int bin = 1; bin <= 35; ++bin) sum += packedValue(text, bin, 5);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_RoundWeight);
BENCHMARK(BM_RoundWeightByDigits);
BENCHMARK(BM_FormatTwoDecimalsByDigits);
BENCHMARK(BM_FormatGeneralStep);
BENCHMARK(BM_FormatWhole);
BENCHMARK(BM_FormatTwoDecimals);
BENCHMARK(BM_FormatZeroPadded);
BENCHMARK(BM_FormatTenDecimals);
BENCHMARK(BM_FormatAligned);
BENCHMARK(BM_Val);
BENCHMARK(BM_PackNumber);
BENCHMARK(BM_PackedColumnRoundTrip);

}  // namespace
}  // namespace kelmar
