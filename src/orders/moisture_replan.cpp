#include "orders/moisture_replan.h"

#include <algorithm>

#include "core/format.h"

namespace kelmar {
namespace {

constexpr int kWaterBins[] = {16, 17, 18};

double wholeKg(double kg) { return roundWith(kg, "0"); }

// The water scale has not begun the batch: it is still on an earlier one (of this order,
// or the previous order's last, whose counter planning has already set to 1), or waits
// at the start of this one.
bool waterUnweighed(const Plant& plant, int batch) {
    for (int b : kWaterBins) {
        const int s = plant.bins[b].BnSc;
        if (!OneBased<ScaleRecord, kScaleRows>::contains(s) || plant.planned[batch].SetKg[b] <= 0) continue;
        const ScaleRecord& scale = plant.scales[s];
        if (scale.PreviousOrder) continue;
        if (scale.CurBatch > batch) return false;
        const bool waiting = scale.step == Step::Idle || scale.step == Step::StartBatch || scale.step == Step::HeldStart;
        if (scale.CurBatch == batch && !waiting) return false;
    }
    return true;
}

// Takes `extra` kg of carried water off the batch's mix water, shared by the water
// bins in proportion to their set points.
void takeWater(BatchRecord& rec, double extra) {
    double total = 0;
    int lastBin = 0;
    for (int b : kWaterBins) {
        if (rec.SetKg[b] <= 0) continue;
        total += rec.SetKg[b];
        lastBin = b;
    }
    if (total <= 0) return;
    const double net = std::max(0.0, total - extra);
    double left = net;
    for (int b : kWaterBins) {
        if (rec.SetKg[b] <= 0) continue;
        const double set = b == lastBin ? left : std::min(left, wholeKg(net * rec.SetKg[b] / total));
        left -= set;
        rec.SetKg[b] = rec.ActKg[b] = rec.SetKgB[b] = rec.AuxKg[b] = static_cast<float>(set);
    }
}

}  // namespace

double appliedMoisture(const AggregateCorrection& agg, int bin) {
    const bool gravel = bin <= 5;
    const int i = gravel ? bin : bin - 5;
    const MeasuredMoisture& m = gravel ? agg.GravelMeasured[i] : agg.SandMeasured[i];
    if (m.valid) return m.percent;
    return gravel ? agg.GravelMoisture[i] : agg.SandMoisture[i];
}

PlannedMoisture plannedMoisture(const AggregateCorrection& agg, int bin) {
    const MeasuredMoisture& m = bin <= 5 ? agg.GravelMeasured[bin] : agg.SandMeasured[bin - 5];
    PlannedMoisture p;
    p.percent = static_cast<float>(appliedMoisture(agg, bin));
    if (m.valid) p.source = m.fallback ? MoistureSource::Fallback : MoistureSource::Measured;
    return p;
}

std::optional<double> waterShare(double pct, MoistureFormula formula) {
    if (formula == MoistureFormula::Divide) {
        if (pct >= 100.0) return std::nullopt;
        return pct / 100.0;
    }
    return pct / (100.0 + pct);
}

Status replanMoisture(Plant& plant, int bin, double oldPct, double newPct, MoistureFormula formula, int fedBatch) {
    const std::optional<double> oldShare = waterShare(oldPct, formula);
    const std::optional<double> newShare = waterShare(newPct, formula);
    if (!oldShare || !newShare) return makeError("moisture cannot be applied with the divide formula");
    const int s = plant.bins[bin].BnSc;
    if (!OneBased<ScaleRecord, kScaleRows>::contains(s)) return {};
    const int last = std::min(plant.scales[s].BatchTotal, kPlannedRows);
    const PlannedMoisture now = plannedMoisture(plant.aggregates, bin);
    for (int i = std::max(fedBatch, 1); i <= last; ++i) {
        BatchRecord& rec = plant.planned[i];
        const float old = rec.SetKg[bin];
        if (old <= 0) continue;
        double extraWater = 0;
        if (i == fedBatch) {
            if (!waterUnweighed(plant, i)) continue;
            // The feed ends when the bin's gate first shuts, before the scale has recorded
            // what it weighed; the bin's column is cleared while it weighs, and the set
            // point it aims at stands for the quantity until then.
            const float weighed = rec.ActKg[bin] > 0 ? rec.ActKg[bin] : old;
            extraWater = weighed * (*newShare - *oldShare);
        } else {
            const double dry = old * (1.0 - *oldShare);
            const double wet = wholeKg(dry / (1.0 - *newShare));
            rec.SetKg[bin] = rec.ActKg[bin] = rec.SetKgB[bin] = rec.AuxKg[bin] = static_cast<float>(wet);
            extraWater = wet - old;
        }
        takeWater(rec, wholeKg(extraWater));
        // The batch's water now answers to the new moisture (and so does its
        // aggregate, for the later batches).
        rec.Moisture[bin] = now;
    }
    return {};
}

}  // namespace kelmar
