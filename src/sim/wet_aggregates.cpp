#include "sim/wet_aggregates.h"

#include <algorithm>
#include <cmath>

namespace kelmar {
namespace {

constexpr double kWanderTimeS = 1200;    // the moisture wanders over tens of minutes
constexpr double kProbeLagS = 0.4;       // the probe follows the flowing material
constexpr double kNoisePct = 0.15;       // the probe's reading noise, ± %
constexpr double kWetBottomShare = 0.25; // below this share of its capacity a bin yields its wet bottom
constexpr double kWetBottomPct = 1.5;    // extra moisture of the bottom layer, %

}  // namespace

WetAggregates::WetAggregates(std::uint32_t seed) : rng_(seed) {}

WetAggregates::Bin* WetAggregates::bin(int b) { return b >= 1 && b <= kBins ? &bins_[static_cast<std::size_t>(b)] : nullptr; }
const WetAggregates::Bin* WetAggregates::bin(int b) const {
    return b >= 1 && b <= kBins ? &bins_[static_cast<std::size_t>(b)] : nullptr;
}

void WetAggregates::place(int b, int scale, int gate) {
    if (Bin* w = bin(b)) {
        w->scale = scale;
        w->gate = gate;
        ++revision_;
    }
}
void WetAggregates::fitProbe(int b, int scale, int gate) {
    place(b, scale, gate);
    if (Bin* w = bin(b)) w->probe = scale > 0;
}
int WetAggregates::scaleOf(int b) const { return bin(b) != nullptr ? bin(b)->scale : 0; }
int WetAggregates::gateOf(int b) const { return bin(b) != nullptr ? bin(b)->gate : 0; }
bool WetAggregates::hasProbe(int b) const { return bin(b) != nullptr && bin(b)->probe; }
void WetAggregates::setMoisture(int b, double pct) {
    if (Bin* w = bin(b)) w->loadPct = pct;
}
void WetAggregates::setWander(int b, double pct) {
    if (Bin* w = bin(b)) {
        w->wanderSd = pct;
        if (pct == 0) w->wander = 0;
    }
}
void WetAggregates::setLoadStep(int b, double pct) {
    if (Bin* w = bin(b)) w->loadStep = pct;
}
void WetAggregates::breakProbe(int b, bool broken) {
    if (Bin* w = bin(b)) w->broken = broken;
}

double WetAggregates::trueMoisture(int b) const {
    const Bin* w = bin(b);
    return w == nullptr ? 0.0 : std::max(0.0, w->loadPct + w->wander);
}

double WetAggregates::flowingMoisture(int b) const {
    const Bin* w = bin(b);
    return w == nullptr ? 0.0 : w->flowing;
}

double WetAggregates::waterShare(int b) const {
    const double pct = flowingMoisture(b);
    return pct / (100.0 + pct);
}

void WetAggregates::follow(const PlantModel& model) {
    const double now = model.time();
    const double dt = time_ < 0 ? 0.0 : now - time_;
    time_ = now;
    if (dt <= 0) return;
    ++revision_;
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const SimPlantConfig& config = model.config();
    for (int b = 1; b <= kBins; ++b) {
        Bin& w = bins_[static_cast<std::size_t>(b)];
        // The slow wander: a first-order random walk with the set spread.
        const double keep = std::exp(-dt / kWanderTimeS);
        w.wander = keep * w.wander + std::sqrt(1 - keep * keep) * w.wanderSd * std::sqrt(3.0) * unit(rng_);
        if (w.scale == 0) continue;
        // A loader tipping in a new load: the bin's supply starts. However often the
        // bin is looked at, one filling is one new load.
        const double stock = model.binKg(w.scale, w.gate);
        const bool refilling = model.binRefilling(w.scale, w.gate);
        if (refilling && !w.refilling) w.loadPct = std::max(0.0, w.loadPct + w.loadStep * unit(rng_));
        w.refilling = refilling;
        double flowing = trueMoisture(b);
        const double capacity = config.scales[w.scale].gates[w.gate].binCapacityKg;
        if (capacity > 0 && stock < kWetBottomShare * capacity) flowing += kWetBottomPct;
        w.flowing = flowing;
        if (!w.probe) continue;
        const bool open = model.openGate(w.scale) == w.gate;
        // A still surface under a shut gate dries and reflects: the probe reads low.
        const double seen = open ? flowing : 0.5 * flowing;
        w.reading += (seen - w.reading) * (1 - std::exp(-dt / kProbeLagS));
        w.noise = kNoisePct * unit(rng_);
    }
}

int WetAggregates::probeCount(int b) const {
    const Bin* w = bin(b);
    if (w == nullptr || !w->probe || w->broken) return 0;
    const double pct = std::clamp(w->reading + w->noise, 0.0, kProbeSpanPct);
    return static_cast<int>(std::lround(819 + pct / kProbeSpanPct * (4095 - 819)));
}

}  // namespace kelmar
