#pragma once
// What the dosing benchmark watches scan by scan besides the stored results: where the
// time of a mixer cycle goes, and on request a timeline of a few cycles.
#include <iostream>
#include <string>
#include <vector>

#include "control/discharge_display.h"
#include "control/loading_cycle.h"
#include "control/mixer_phases.h"
#include "core/format.h"
#include "core/plant.h"
#include "sim/plant_model.h"

namespace kelmar {

/// Means of the parts of a mixer cycle. The mixer's own round is door open → door
/// closing (the door time, or "close when empty") → closed → waiting for the next load
/// → loading → mixing → opening. The C.W.A scales' round runs beside it: they empty
/// into the mixer once it has its load and only then weigh the next batch, which must
/// be weighed before the next load may come in; so loading plus "loaded → C.W.A
/// weighed" is a floor of the cycle that no door setting moves.
struct CycleParts {
    std::vector<double> doorOpenToEmptyS;    // door fully open → nothing left in the mixer
    std::vector<double> doorOpenToClosingS;  // door fully open → the door is told to close
    std::vector<double> closedWaitS;         // door closed → the next load is let in
    std::vector<double> loadingS;            // load let in → the mixer reports it loaded
    std::vector<double> loadedToCwaWeighedS; // loaded → every C.W.A scale has weighed the next batch
};

class CycleWatch {
public:
    /// Called once per scan with the plant time. The waits that span two orders (the
    /// first load of an order waits for its whole weighing, the last one's C.W.A round
    /// for the next order) are left out, as the cycle times leave out order changes.
    void observe(double now, const Plant& plant, const PlantModel& sim, CycleParts& parts) {
        const auto phase = static_cast<MixerPhase>(plant.mixer.MixerPhase);
        const auto load = static_cast<LoadPhase>(plant.mixer.LoadCycle);
        if (phase == MixerPhase::Open && phase_ != MixerPhase::Open) {
            openedAt_ = now;
            emptySeen_ = false;
        }
        if (openedAt_ >= 0 && !emptySeen_ && sim.mixerKg() <= kEmptyKg) {
            parts.doorOpenToEmptyS.push_back(now - openedAt_);
            emptySeen_ = true;
        }
        if (phase == MixerPhase::Closing && phase_ == MixerPhase::Open && openedAt_ >= 0) {
            parts.doorOpenToClosingS.push_back(now - openedAt_);
        }
        if (phase == MixerPhase::Idle && phase_ == MixerPhase::Closing) closedAt_ = now;
        if (load == LoadPhase::Loading && load_ != LoadPhase::Loading) {
            if (closedAt_ >= 0 && plant.mixer.LoadBatchNo > 1) parts.closedWaitS.push_back(now - closedAt_);
            closedAt_ = -1;
            loadingAt_ = now;
        }
        if (load == LoadPhase::CwaDischarge && load_ == LoadPhase::Loading && loadingAt_ >= 0) {
            parts.loadingS.push_back(now - loadingAt_);
            const bool lastOfOrder = plant.mixer.LastOrderBatch == plant.mixer.LoadBatchNo;
            loadedAt_ = lastOfOrder ? -1 : now;
            cwaLeft_ = false;
        }
        if (loadedAt_ >= 0) {
            // The C.W.A scales first leave for their discharge, then come back weighed.
            const bool weighed = cwaWeighed(plant);
            if (!weighed) cwaLeft_ = true;
            if (weighed && cwaLeft_) {
                parts.loadedToCwaWeighedS.push_back(now - loadedAt_);
                loadedAt_ = -1;
            }
        }
        phase_ = phase;
        load_ = load;
    }

private:
    static constexpr double kEmptyKg = 1.0;

    static bool cwaWeighed(const Plant& plant) {
        const ScaleRange cwa = cwaScales(plant);
        for (int s = cwa.first; s <= cwa.last; ++s) {
            const int tenths = stepTenths(plant.scales[s].step);
            if (tenths < stepTenths(Step::Weighed) || tenths > stepTenths(Step::DischargeReadyNoSet)) return false;
        }
        return true;
    }

    MixerPhase phase_ = MixerPhase::Idle;
    LoadPhase load_ = LoadPhase::Idle;
    double openedAt_ = -1, closedAt_ = -1, loadingAt_ = -1, loadedAt_ = -1;
    bool emptySeen_ = false, cwaLeft_ = false;
};

/// A timeline of door openings `from` to `to` of a run on the error stream: every change
/// of a scale's step (with its weight), of the mixer phase and of the loading cycle, with
/// what the simulated mixer holds, its current, the door and the intermediate bin.
class TraceWatch {
public:
    TraceWatch(int from, int to) : from_(from), to_(to) {}
    bool on() const { return to_ > from_; }

    void observe(double now, int openings, const Plant& plant, const PlantModel& sim) {
        if (!on() || openings < from_ || openings >= to_) return;
        if (steps_.empty()) steps_.assign(static_cast<std::size_t>(plant.ScaleCount) + 1, Step::Idle);
        std::string changes;
        for (int s = 1; s <= plant.ScaleCount; ++s) {
            const Step step = plant.scales[s].step;
            Step& before = steps_[static_cast<std::size_t>(s)];
            if (step != before) {
                changes += " s" + std::to_string(s) + ":" + formatNumber(stepValue(before), "0.0") + ">" +
                           formatNumber(stepValue(step), "0.0") + "(" + formatNumber(plant.Weights[s], "0.0") + ")";
            }
            before = step;
        }
        if (plant.mixer.MixerPhase != phase_) {
            changes += " mixer:" + std::to_string(phase_) + ">" + std::to_string(plant.mixer.MixerPhase);
        }
        if (plant.mixer.LoadCycle != load_) {
            changes += " load:" + std::to_string(load_) + ">" + std::to_string(plant.mixer.LoadCycle);
        }
        phase_ = plant.mixer.MixerPhase;
        load_ = plant.mixer.LoadCycle;
        if (changes.empty()) return;
        std::cerr << formatNumber(now, "0.00") << " [mixer " << formatNumber(sim.mixerKg(), "0") << " kg, "
                  << formatNumber(sim.mixerAmps(), "0.0") << " A, door " << formatNumber(sim.doorPosition(), "0.00")
                  << ", bin " << formatNumber(sim.intermediateBinKg(), "0") << " kg]" << changes << "\n";
    }

private:
    int from_, to_;
    std::vector<Step> steps_;
    int phase_ = 0, load_ = 0;
};

}  // namespace kelmar
