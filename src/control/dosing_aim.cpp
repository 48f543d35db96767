/*
 * Computes the figures of set-point dosing: a division in kg, the bounded learning of in-flight
 * material, the top-up test, the fine-feed rate, and a jog's in-flight share and landing. FineFlow
 * collects samples from restart() through add() for rateKgS(). TopUpState carries that rate and
 * the last jog between jogLanded checks. A second part reports a scale's worst bin error for the
 * mimic.
 */
#include "control/dosing_aim.h"

#include <algorithm>
#include <cmath>

#include "control/weighing_sequencer.h"
#include "core/format.h"

namespace kelmar {

double divisionKg(const ScaleRecord& scale) {
    const int decimals = scale.Pnt == 0 ? 0 : scale.Pnt == 1 ? 1 : 2;
    const int division = scale.Enkg > 0 ? scale.Enkg : 1;
    // Enkg 5 with Pnt 1 is 0.5 kg; Enkg 0 with Pnt 0 is 1 kg.
    return division / std::pow(10.0, decimals);
}

double learnedInFlight(const ScaleRecord& scale, double nakKg, double observedKg, double binSetKg,
                       const InFlightBounds& bounds) {
    const double division = divisionKg(scale);
    const double setKg = std::max(0.0, binSetKg);
    const double maxStep = std::max(bounds.stepDivisions * division, bounds.stepShare * setKg);
    const double maxNak = std::max(bounds.rangeShare * setKg, division);
    // With division 0.5, set 1000 and default bounds: maxStep 20, cap 100; Nak 30 and observed 80
    // move by 25, clamped to 20, giving 50.
    const double change = std::clamp(bounds.gain * (observedKg - nakKg), -maxStep, maxStep);
    const double learned = std::clamp(nakKg + change, 0.0, maxNak);
    return roundWith(learned, weightPattern(scale.Pnt));
}

bool wantsTopUp(const ScaleRecord& scale, double weightKg, double targetKg, double lowerKg, double upperKg) {
    const double centre = (lowerKg + upperKg) / 2;
    return weightKg < targetKg - divisionKg(scale) / 2 && weightKg < centre;
}

double FineFlow::rateKgS() const {
    if (samples_.size() < 2) return 0;
    const double first = samples_.front().first;
    const double last = samples_.back().first;
    if (last - first < kShortestS) return 0;
    const double from = last - (last - first) / 2;
    double n = 0, st = 0, sw = 0, stt = 0, stw = 0;
    for (const auto& [t, w] : samples_) {
        if (t < from) continue;
        const double x = t - from;
        n += 1;
        st += x;
        sw += w;
        stt += x * x;
        stw += x * w;
    }
    const double spread = n * stt - st * st;
    if (n < 2 || spread <= 0) return 0;
    // A falling weight gives a negative slope, which is reported as no flow.
    return std::max(0.0, (n * stw - st * sw) / spread);
}

double jogInFlightKg(double fineRateKgS, double openS, double nakKg) {
    if (fineRateKgS <= 0) return nakKg;
    // At 2 kg/s, a jog open 0.3 s holds 0.6 kg, capped at the free fall.
    return std::min(fineRateKgS * openS, nakKg);
}

bool jogLanded(const TopUpState& topUp, double weightKg, double sinceShutS, double offS, double settleS,
               double divisionKg) {
    if (sinceShutS < offS) return false;
    if (sinceShutS >= settleS) return true;
    return weightKg - topUp.jogStartKg >= topUp.jogReleasedKg / 2 - divisionKg;
}

}  // namespace kelmar

namespace kelmar {

std::optional<double> worstBinErrorPct(const Plant& plant, int s) {
    const ScaleRecord& scale = plant.scales[s];
    if (!isPlannedBatch(scale.CurBatch)) return std::nullopt;
    const BatchRecord& planned = plant.planned[scale.CurBatch];
    // The aggregate scales record what they weighed in the planned batch, the others
    // in the batch's discharge record, as the sequencer does.
    const BatchRecord& record = plant.isGsScale(s) ? planned : plant.discharged[scale.CurBatch];
    std::optional<double> worst;
    for (int j = 1; j <= std::min(scale.BinCount, kBinsPerScale); ++j) {
        const int b = binAtPosition(plant, s, j);
        if (b == 0 || planned.SetKg[b] <= 0) continue;
        const double pct = (record.ActKg[b] - planned.SetKg[b]) / planned.SetKg[b] * 100.0;
        // The largest magnitude wins, sign kept; on a tie the earlier bin stays.
        if (!worst || std::abs(pct) > std::abs(*worst)) worst = pct;
    }
    return worst;
}

std::string worstErrorText(std::optional<double> pct) {
    if (!pct) return {};
    const std::string number = formatNumber(*pct, "0.0");
    // Zero and positive values get a "+", so 0 reads "+0.0%".
    return (number.front() == '-' ? number : "+" + number) + "%";
}

}  // namespace kelmar
