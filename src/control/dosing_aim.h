#pragma once
// Dosing that aims at the set point. A scale in this mode stops coarse feeding at
// T − Mige − Nak and fine feeding at T − Nak, never merely because the weight has
// reached the lower tolerance limit, learns each bin's material in flight from what
// it actually sees land after the gate shut, and tops a low result up with short
// jogs. Scales not in this mode keep the plant's classic rule (stop at the lower
// limit, free-fall learning by ±30 % only outside the band).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/plant.h"

namespace kelmar {

/// True when scale `scale` feeds towards its set point. Read by the weighing
/// sequencer at every feeding step.
inline bool aimsAtSetPoint(const ScaleRecord& scale) { return scale.AimSet == 1; }

/// One division of the scale in kg (`Enkg` units of its last decimal; 0 counts as 1).
double divisionKg(const ScaleRecord& scale);

/// Bounds of the in-flight learning. The learned amount moves a share `gain` of the
/// way to what was observed (an exponentially weighted mean), but never by more than
/// the larger of `stepDivisions` divisions and `stepShare` of the bin's set point in
/// one batch, and stays within 0 .. `rangeShare` of the set point: one outlier (a stuck
/// gate, a hand on the scale, a late truck of material) moves it only a little.
struct InFlightBounds {
    double gain = 0.5;
    double stepShare = 0.02;
    int stepDivisions = 2;
    double rangeShare = 0.10;
};

/// The bin's new free fall after a weighing in which `observedKg` landed after the
/// feed closed; `nakKg` is the value used for that weighing, `binSetKg` the bin's
/// own set point. Rounded to the scale's decimals. Called by the sequencer once the
/// scale has settled after feeding.
double learnedInFlight(const ScaleRecord& scale, double nakKg, double observedKg, double binSetKg,
                       const InFlightBounds& bounds = {});

/// True when a settled result inside the band should still be topped up: it lies
/// below the target by more than half a division and below the band's centre.
bool wantsTopUp(const ScaleRecord& scale, double weightKg, double targetKg, double lowerKg, double upperKg);

/// The steady flow of a bin's fine feed, measured while it pours: the slope of the
/// weight over the later half of the fine feeding (in the first part the material the
/// coarse feed left in flight is still landing, which makes the flow look larger).
class FineFlow {
public:
    /// Forgets the last bin's samples; called when fine feeding begins.
    void restart() { samples_.clear(); }
    /// One scan's weight while the fine feed pours.
    void add(double seconds, double weightKg) { samples_.emplace_back(seconds, weightKg); }
    /// kg/s by least squares over the later half; 0 when the feeding was too short to
    /// tell (less than `kShortestS`) or the weight did not rise.
    double rateKgS() const;

    static constexpr double kShortestS = 0.6;

private:
    std::vector<std::pair<double, double>> samples_;
};

/// Material a top-up jog that has been open `openS` seconds still has in flight when
/// it shuts: what it let out, as long as it is shorter than the fall, and at most the
/// free fall of a steady flow. Without a measured flow the free fall stands for it.
double jogInFlightKg(double fineRateKgS, double openS, double nakKg);

/// What the top-up of one scale knows between its jogs: the fine flow of the bin, and
/// the weight and estimated release of the jog last opened, so that the next jog waits
/// until that one has landed.
struct TopUpState {
    FineFlow fineFlow;
    double fineRateKgS = 0;
    double jogStartKg = 0;
    double jogReleasedKg = 0;
};

/// True when the last jog's material may be taken as landed: its off time has passed
/// and the weight has risen by at least half of what it let out (within a division),
/// or `settleS` has passed whatever the weight says.
bool jogLanded(const TopUpState& topUp, double weightKg, double sinceShutS, double offS, double settleS,
               double divisionKg);

}  // namespace kelmar

namespace kelmar {

/// The error of the bin of the scale's current batch that missed its own set point by
/// the most, in percent of that set point (signed), or nullopt when the scale had
/// nothing to weigh. Called when a scale has finished weighing a batch, for the mimic.
std::optional<double> worstBinErrorPct(const Plant& plant, int scale);

/// The mimic's text for it: "+0.4%", "-1.2%"; empty for nullopt.
std::string worstErrorText(std::optional<double> pct);

}  // namespace kelmar
