#pragma once
// The controller's scan running the typical 8-scale plant of the simulator on a
// virtual clock: scales 1..4 gravel and sand (the G.S group), 5 cement (C1, C2),
// 6 water, 7 and 8 admixture. The plant gets the start-up defaults of a fresh
// data folder and dosing values that suit the simulated gates; tests change
// whatever their case needs before or between scans.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/alarms.h"
#include "control/discharge_mixing.h"
#include "control/output_sink.h"
#include "control/scan_cycle.h"
#include "control/weighing_sequencer.h"
#include "config/dosing_store.h"
#include "core/composition.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/acquisition.h"
#include "io/io_card.h"
#include "io/io_image.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/settings_writer.h"
#include "sim/sim_config.h"
#include "sim/simulated_card.h"

namespace kelmar::testing {

/// Dosing of one kind of material that suits the simulator's gates: the fine-feed
/// amount covers what is in flight when the coarse gate shuts, the free fall what
/// is in flight when the jogging gate shuts.
struct KindDosing {
    float mige, nak, overPct, underPct;
};

inline KindDosing dosingOfKind(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel:
        case MaterialKind::Sand: return {150, 10, 2, 2};
        case MaterialKind::Cement: return {20, 1.5F, 1, 1};
        case MaterialKind::Water: return {12, 0.8F, 1, 1};
        case MaterialKind::Admixture: return {0.25F, 0.02F, 3, 3};
    }
    return {};
}

/// One scan as seen from one scale, after the scan.
struct ScanSample {
    double t = 0;  // seconds since the trace began
    Step step = Step::Idle;
    double weight = 0;
    int bits = 0;  // the scale's output row as a byte
};

class ControlRig {
public:
    using PlantTweak = std::function<void(Plant&)>;
    using SimTweak = std::function<void(SimPlantConfig&)>;

    /// `withDischarge`: the discharge and mixing sequences join the scan (steps 8 to 15,
    /// the mixer, the truck, the loading cycle); without them a weighed scale stays put.
    explicit ControlRig(const PlantTweak& tweakPlant = {}, const SimTweak& tweakSim = {}, std::uint32_t seed = 7,
                        bool withDischarge = false)
        : plant(makePlant(tweakPlant)),
          card(clock, makeSim(plant, tweakSim, seed)),
          access(&card, plant.IoEnabled),
          io(plant, access, clock, mimic, mainScreen),
          acquisition(plant, access, io, mimic, settingsWriter),
          alarms(plant, clock, io, acquisition, mimic, mainScreen),
          dischargeParts(withDischarge ? std::make_unique<DischargeMixing>(plant, clock, io, acquisition, alarms, groups,
                                                                           mimic, mainScreen)
                                       : nullptr),
          sequencer(plant, clock, io, alarms, mimic, mainScreen, groups,
                    dischargeParts ? &dischargeParts->groupSteps() : nullptr),
          scan(plant, io, acquisition, sequencer, alarms, output, mimic, ScanPasses{.discharge = dischargeParts.get()}) {
        access.initialize();
        io.writeAllRows();
    }
    ControlRig(const ControlRig&) = delete;
    ControlRig& operator=(const ControlRig&) = delete;

    /// Start-up values of a fresh data folder, then the dosing that suits the simulator.
    static Plant makePlant(const PlantTweak& tweak) {
        Plant p;
        configureTypicalPlant(p);
        for (int s = 1; s <= kScaleRows; ++s) setScaleDosingDefaults(p.scales[s]);
        setDosingStepDefaults(p);
        for (int b = 1; b <= kBinCount; ++b) {
            const int s = p.bins[b].BnSc;
            if (p.bins[b].BnSe == 0 || s < 1 || s > p.ScaleCount) continue;
            const KindDosing d = dosingOfKind(materialKindOf(p.scales[s].SoJa));
            p.dosingSteps[1].Mige[b] = d.mige;
            p.dosingSteps[1].Nak[b] = d.nak;
            p.bins[b].OverRange = d.overPct;
            p.bins[b].UnderRange = d.underPct;
        }
        p.IoEnabled = 1;
        p.panel.Lamp[2][5] = 1;  // automatic mode
        if (tweak) tweak(p);
        composePlant(p);
        return p;
    }

    static SimPlantConfig makeSim(const Plant& p, const SimTweak& tweak, std::uint32_t seed) {
        SimPlantConfig config = SimPlantConfig::fromPlant(p, seed);
        if (tweak) tweak(config);
        return config;
    }

    /// Gates of a scale that pour slowly and fall briefly, so that the cut-offs can
    /// be seen one scan apart.
    static void slowGates(SimPlantConfig& config, int scale, double coarseKgS = 60, double fineKgS = 10,
                          double fallS = 0.3) {
        for (SimGate& gate : config.scales[scale].gates) {
            gate.coarseKgS = coarseKgS;
            gate.fineKgS = fineKgS;
            gate.fallS = fallS;
        }
        config.scales[scale].flowNoise = 0.01;
    }

    /// Set point of `bin` in planned batch `batch`.
    void setPoint(int bin, float kg, int batch = 1) { plant.planned[batch].SetKg[bin] = kg; }

    /// What the weighing start does to an idle plant: every idle scale starts batch 1.
    void startWeighing(int batchTotal = 1) {
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            ScaleRecord& scale = plant.scales[s];
            scale.BatchTotal = batchTotal;
            if (scale.step != Step::Idle) continue;
            scale.step = Step::StartBatch;
            scale.CurBatch = 1;
            scale.CurBin = 1;
        }
        plant.OperatorGo = true;
    }

    /// One scan, 30 ms after the last one.
    void scanOnce() {
        clock.advanceMs(30);
        scan.scanTick();
    }

    /// Scans until `done` holds; false when `limitS` seconds pass first.
    template <typename Pred>
    bool runUntil(Pred done, double limitS) {
        for (double t = 0; t < limitS; t += 0.03) {
            if (done()) return true;
            scanOnce();
        }
        return done();
    }

    void runFor(double seconds) {
        for (double t = 0; t < seconds; t += 0.03) scanOnce();
    }

    /// Scans until `done` holds (at most `limitS` seconds), keeping one sample of
    /// `scale` per scan.
    template <typename Pred>
    std::vector<ScanSample> trace(int scale, Pred done, double limitS) {
        std::vector<ScanSample> samples;
        for (double t = 0.03; t < limitS + 0.03 && !done(); t += 0.03) {
            scanOnce();
            samples.push_back(ScanSample{t, plant.scales[scale].step, plant.Weights[scale], outputByte(scale)});
        }
        return samples;
    }

    Step step(int scale) const { return plant.scales[scale].step; }
    double weight(int scale) const { return plant.Weights[scale]; }
    int outputByte(int scale) const { return rowByte(plant.outputImage[plant.scales[scale].OutRow]); }
    bool allAtLeast(Step state) const {
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            if (stepTenths(plant.scales[s].step) < stepTenths(state)) return false;
        }
        return true;
    }

    VirtualClock clock;
    MimicView mimic;
    MainScreenView mainScreen;
    SettingsStore settings{SettingsStore::defaultPath()};
    SettingsWriter settingsWriter{settings};
    MemoryOutputSink output;
    Plant plant;
    SimulatedCard card;
    CardAccess access;
    IoImage io;
    Acquisition acquisition;
    Alarms alarms;
    WeighingGroups groups{};
    std::unique_ptr<DischargeMixing> dischargeParts;
    WeighingSequencer sequencer;
    ScanCycle scan;
};

}  // namespace kelmar::testing
