#pragma once
// The physics behind the simulated I/O card: scale hoppers fed by bin gates with
// material in flight, hopper discharge, the belt to the intermediate bin, the
// mixer with its door and current, and the truck at the shipping bell. Time runs
// in fixed sub-steps, so the result depends only on the seed, the outputs and
// when they were written, never on how often somebody looks.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"
#include "sim/mixer_batches.h"
#include "sim/sim_config.h"
#include "sim/sim_faults.h"

namespace kelmar {

class PlantModel {
public:
    /// Length of one physics sub-step, s.
    static constexpr double kSubStepS = 0.005;

    explicit PlantModel(SimPlantConfig config);

    /// Runs the physics in whole sub-steps up to `seconds` on the model's own time
    /// line (0 at construction). Called by the simulated card on every card call with
    /// the clock's time, and by tests and benchmarks directly. Going back does nothing.
    void advanceTo(double seconds);
    /// Runs the physics for `dtSeconds` more; fractions of a sub-step are carried.
    void step(double dtSeconds);
    /// Model time, s: sub-steps done times kSubStepS.
    double time() const { return static_cast<double>(steps_) * kSubStepS; }

    /// The card's output registers: output row 1..32 (see outRowOfScale for the scales'
    /// rows). Written by the simulated card; the physics reads them from the next sub-step.
    void setOutputRow(int row, int byte);
    int outputRow(int row) const;
    bool output(Out point) const;

    /// The digital inputs the plant drives at offsets 64..79 (0 elsewhere), the
    /// indicator inputs 72..79 as `simIndicatorByte` wires them. Read by the
    /// simulated card, which lays the bits forced by tests over them.
    int inputByte(int offset) const;
    /// The load cell of scale 1..16 as the analogue section converts it: zero count plus
    /// weight / span, ±1 count, clamped to 0..4095; 0 for a dead cell or no scale.
    int loadCellCount(int scale) const;
    /// Raw value the ammeter unit reports for channel 1..16: channel 1 carries the mixer
    /// current, the others idle at the zero raw value. Used by the simulated ammeter peer.
    int ammeterRaw(int channel) const;

    /// Faults in force; tests change them at any time.
    SimFaults& faults() { return faults_; }
    const SimFaults& faults() const { return faults_; }
    const SimPlantConfig& config() const { return config_; }

    /// Sets a scale's true calibration apart from the default, for calibration runs.
    void setTrueCalibration(int scale, double spanKgPerCount, double zeroCount);
    /// Test weights hung on a scale (calibration with test weights); 0 removes them.
    void setTestWeightKg(int scale, double kg);
    /// The test weights hung on scale 1..16, kg; 0 for none or no such scale.
    double testWeightKg(int scale) const {
        return OneBased<ScaleState, kScaleRows>::contains(scale) ? scales_[scale].testWeightKg : 0.0;
    }
    /// Slump of the mix now in the mixer: sets where the mixer current settles.
    void setMixSlumpCm(double cm);

    // What is where. Read by tests and by the simulator's own display; none of it
    // reaches the program except through the card.
    /// Material in scale 1..16's hopper, kg (test weights not included).
    double hopperKg(int scale) const;
    /// Material that has left the scale's gates and not landed yet, kg.
    double inFlightKg(int scale) const;
    /// Material on the belt conveyor, kg.
    double beltKg() const;
    /// Material in the intermediate bin, kg.
    double intermediateBinKg() const { return intermediateBinKg_; }
    /// Material in the mixer, kg.
    double mixerKg() const { return mixerKg_; }
    /// Mixer motor current, A, without the ripple of the reported raw value.
    double mixerAmps() const { return mixerAmps_; }
    /// Mixer door, 0 closed .. 1 open.
    double doorPosition() const { return doorPosition_; }
    /// Concrete that has left the mixer through the door, kg.
    double deliveredKg() const { return deliveredKg_; }
    /// Everything that has landed in the mixer, kg: the intermediate bin's loads and the
    /// C.W.A scales' discharges.
    double mixerInKg() const { return mixerInKg_; }
    /// What of it landed while the door was not shut, kg: material that fell straight
    /// through into the truck.
    double mixerInDoorOpenKg() const { return mixerInDoorOpenKg_; }
    /// A truck stands under the mixer (the first one is there from the start).
    bool truckPresent() const { return truckPresent_; }
    /// The driver holds the shipping bell.
    bool bellPressed() const { return bellEndStep_ > steps_; }
    /// The mixer's loading-done signal: loading permitted, the intermediate bin empty
    /// and nothing still falling into the mixer.
    bool loadingDone() const;
    /// Material in the bin above gate position 1..7 of scale 1..16, kg; 0 for a bin
    /// that is not stocked (it never runs dry).
    double binKg(int scale, int gate) const;
    /// The bin's low-level switch is uncovered (a stocked bin below its low mark).
    bool binLow(int scale, int gate) const;
    /// The bin's supply is topping it up (a loader tipping in, a tanker filling the silo).
    bool binRefilling(int scale, int gate) const;
    /// Material is falling from the intermediate bin or a C.W.A scale into the mixer.
    bool mixerLoading() const;
    /// The feed gate of scale 1..16 is open (gate, screw, valve or pump running).
    bool feeding(int scale) const;
    /// The gate position 1..7 of scale 1..16 that is open now; 0 while none is.
    int openGate(int scale) const;

    /// The share of the wet material leaving gate 1..7 of aggregate scale 1..16 that is
    /// free water (its surface moisture), from the next sub-step on; 0 until set. The
    /// weights stay wet weights: only what the material is made of changes.
    void setGateWaterShare(int scale, int gate, double share);
    /// The batches the mixer received, and the one it holds now.
    const MixerBatches& mixerBatches() const { return mixerBatches_; }

private:
    struct ScaleState {
        double hopperKg = 0;
        double testWeightKg = 0;
        double flowNoise = 0;  // correlated relative deviation of the flow
        double clingKg = 0;
        bool discharging = false;
        std::array<double, kBinsPerScale + 1> stuckRateKgS{};  // by gate position
        std::array<double, kBinsPerScale + 1> binKg{};         // stock above each gate
        std::array<bool, kBinsPerScale + 1> refilling{};
        std::vector<double> landing;  // material landing in the hopper, by sub-step (ring)
        Makeup hopper;                        // what the hopper's material is made of
        std::vector<Makeup> landingMakeup;    // and the landing material, by the same ring
        std::array<double, kBinsPerScale + 1> waterShare{};  // by gate position
    };
    // What `kg` leaving gate `gate` of scale `s` is made of.
    Makeup makeupOf(int s, int gate, double kg) const;

    void subStep();
    void feedScale(int scale);
    void refillBins(int scale);
    void dischargeScale(int scale);
    void moveBelt();
    void loadMixer();
    void runMixer();
    void moveDoor();
    void runTruck();
    double uniformSigned();  // -1 .. 1 from the physics generator
    std::uint64_t hashNoise(std::uint64_t salt) const;
    static int stepsFor(double seconds);

    SimPlantConfig config_;
    SimFaults faults_{};
    std::mt19937 rng_;
    std::int64_t steps_ = 0;
    double carriedS_ = 0;

    std::array<int, kOutputRows + 1> outputs_{};
    OneBased<ScaleState, kScaleRows> scales_{};

    std::vector<double> belt_;  // cells from the loading end to the head, by sub-step of travel
    std::size_t beltHead_ = 0;
    double intermediateBinKg_ = 0;
    std::vector<Makeup> beltMakeup_;
    Makeup intermediateMakeup_;
    std::vector<double> chute_;  // material falling into the mixer, by sub-step (ring)
    std::vector<Makeup> chuteMakeup_;
    MixerBatches mixerBatches_;
    double mixerKg_ = 0;
    double mixedShare_ = 1;  // 0 freshly loaded .. 1 fully mixed
    double mixerAmps_ = 0;
    double doorPosition_ = 0;
    double deliveredKg_ = 0;
    double mixerInKg_ = 0;
    double mixerInDoorOpenKg_ = 0;

    bool truckCallSeen_ = false;
    bool truckPresent_ = true;  // the first truck is already under the mixer
    std::int64_t truckArrivalStep_ = -1;
    std::int64_t bellStartStep_ = -1;
    std::int64_t bellEndStep_ = -1;
};

}  // namespace kelmar
