// How long one scan takes while all eight scales of the typical plant weigh:
// queued output, alarm display, currents, load cells, inputs, weights, eight
// sequence steps and the pictures. The scan runs every 30 ms on the operator
// panel's only thread, so it must stay a tiny part of that period.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "support/test_clock.h"
#include "control/alarms.h"
#include "control/output_sink.h"
#include "control/scan_cycle.h"
#include "control/weighing_sequencer.h"
#include "config/dosing_store.h"
#include "core/composition.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/settings_writer.h"
#include "sim/sim_config.h"
#include "sim/simulated_card.h"

namespace kelmar {
namespace {

// The typical plant with set points near each scale's capacity, so that every
// scale is still feeding after the start; scales 1..4 in coarse feed, the
// others jogging (their fine amount is larger than their target).
Plant benchPlant() {
    Plant p;
    configureTypicalPlant(p);
    p.IoEnabled = 1;
    p.panel.Lamp[2][5] = 1;
    setDosingStepDefaults(p);
    for (int s = 1; s <= p.ScaleCount; ++s) {
        ScaleRecord& scale = p.scales[s];
        setScaleDosingDefaults(scale);
        scale.step = Step::StartBatch;
        scale.CurBatch = 1;
        scale.CurBin = 1;
        scale.BatchTotal = 1;
    }
    for (int b = 1; b <= kBinCount; ++b) {
        if (p.bins[b].BnSe == 0) continue;
        const int s = p.bins[b].BnSc;
        p.planned[1].SetKg[b] = p.scales[s].FuSc * 0.4F;
        p.dosingSteps[1].Mige[b] = p.isGsScale(s) ? 10 : p.scales[s].FuSc;
        p.dosingSteps[1].Nak[b] = 0.5F;
        p.dosingSteps[1].JOn[b] = 0.3F;
        p.dosingSteps[1].JOff[b] = 0.3F;
        p.bins[b].OverRange = 2;
        p.bins[b].UnderRange = 2;
    }
    p.OperatorGo = true;
    return p;
}

struct ScanRig {
    TestClock clock;
    MimicView mimic;
    MainScreenView mainScreen;
    SettingsStore settings{std::filesystem::temp_directory_path() / "kelmar-scan-bench.ini"};
    SettingsWriter settingsWriter{settings};
    MemoryOutputSink output;
    Plant plant = benchPlant();
    SimulatedCard card{clock, SimPlantConfig::fromPlant(plant, 3)};
    CardAccess access{&card, plant.IoEnabled};
    IoImage io{plant, access, clock, mimic, mainScreen};
    Acquisition acquisition{plant, access, io, mimic, settingsWriter};
    Alarms alarms{plant, clock, io, acquisition, mimic, mainScreen};
    WeighingGroups groups{};
    WeighingSequencer sequencer{plant, clock, io, alarms, mimic, mainScreen, groups};
    ScanCycle scan{plant, io, acquisition, sequencer, alarms, output, mimic};

    ScanRig() {
        access.initialize();
        io.writeAllRows();
        // Run until every scale feeds.
        for (int i = 0; i < 200 && !allFeeding(); ++i) tick();
    }
    void tick() {
        clock.advanceMs(30);
        card.advanceToNow();
        scan.scanTick();
    }
    bool allFeeding() const {
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            if (!isFeeding(plant.scales[s].step)) return false;
        }
        return true;
    }
};

// The plant stands still (the clock does not move), so every scan does the whole
// work of eight feeding scales and nothing else is measured.
void BM_ScanAllScalesWeighing(benchmark::State& state) {
    ScanRig rig;
    if (!rig.allFeeding()) {
        state.SkipWithError("the scales did not all start feeding");
        return;
    }
    for (auto _ : state) {
        rig.scan.scanTick();
        benchmark::DoNotOptimize(rig.plant.Weights);
    }
    state.counters["scales_feeding"] = rig.allFeeding() ? 8 : 0;
}
BENCHMARK(BM_ScanAllScalesWeighing);

// The same with the plant moving 30 ms between scans (its physics run outside the
// timing): jogging gates open and shut and rows are written as in a real batch.
void BM_ScanWithThePlantMoving(benchmark::State& state) {
    auto rig = std::make_unique<ScanRig>();
    for (auto _ : state) {
        state.PauseTiming();
        if (!rig->allFeeding()) rig = std::make_unique<ScanRig>();
        rig->clock.advanceMs(30);
        rig->card.advanceToNow();
        state.ResumeTiming();
        rig->scan.scanTick();
    }
}
BENCHMARK(BM_ScanWithThePlantMoving);

}  // namespace
}  // namespace kelmar
