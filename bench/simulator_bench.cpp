// One physics sub-step of the whole simulated plant, with every part busy: all
// eight scales feeding or discharging, the belt carrying, the intermediate bin
// loading the mixer, the door moving and a truck on its way.
#include <benchmark/benchmark.h>

#include "sim/plant_model.h"

namespace {

using kelmar::outRowOfScale;
using kelmar::PlantModel;
using kelmar::SimPlantConfig;

void BM_SimulatorStep(benchmark::State& state) {
    PlantModel model(SimPlantConfig::typical());
    // Odd scales feed coarse at gate 1; even ones fill for a while and then discharge.
    for (int s = 1; s <= 8; ++s) model.setOutputRow(outRowOfScale(s), 1 | 8 | 32 | 64);
    model.advanceTo(5.0);
    for (int s = 2; s <= 8; s += 2) model.setOutputRow(outRowOfScale(s), 8 | 128);
    model.setOutputRow(16, 4 | 32);  // loading permitted, door opening
    model.setOutputRow(15, 1);       // truck call
    model.advanceTo(6.0);
    for (auto _ : state) {
        model.step(PlantModel::kSubStepS);
        benchmark::DoNotOptimize(model.loadCellCount(1));
    }
    state.counters["sim_s"] = model.time();
}
BENCHMARK(BM_SimulatorStep);

// A scan's worth of polling: the card advances 30 ms (six sub-steps) and reads every input.
void BM_SimulatorScan(benchmark::State& state) {
    PlantModel model(SimPlantConfig::typical());
    for (int s = 1; s <= 8; ++s) model.setOutputRow(outRowOfScale(s), 1 | 8 | 32 | 64);
    for (auto _ : state) {
        model.step(0.03);
        int sum = 0;
        for (int s = 1; s <= 8; ++s) sum += model.loadCellCount(s);
        for (int offset = 64; offset <= 79; ++offset) sum += model.inputByte(offset);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SimulatorScan);

}  // namespace
