#include "sim/plant_model.h"

// What the model shows the card (load cells, the ammeter) and what its material is
// made of, apart from the physics of plant_model.cpp.
#include <algorithm>
#include <cmath>

namespace kelmar {

int PlantModel::loadCellCount(int scale) const {
    if (!OneBased<ScaleState, kScaleRows>::contains(scale)) return 0;
    const SimScaleConfig& sc = config_.scales[scale];
    if (!sc.present || faults_.deadLoadCell[scale]) return 0;
    const double weight = scales_[scale].hopperKg + scales_[scale].testWeightKg;
    const double span = sc.spanKgPerCount > 0 ? sc.spanKgPerCount : 1;
    // The converter's last bit flickers; the flicker is a function of the sub-step so
    // that reading twice in one sub-step gives one answer.
    const int flicker = static_cast<int>(hashNoise(static_cast<std::uint64_t>(scale)) % 3) - 1;
    const long count = std::lround(sc.zeroCount + weight / span) + flicker;
    return static_cast<int>(std::clamp(count, 0L, 4095L));
}

int PlantModel::ammeterRaw(int channel) const {
    if (channel < 1 || channel > kAmmeterCount) return 0;
    const double perCount = config_.ammeterAmpsPerCount > 0 ? config_.ammeterAmpsPerCount : 0.1;
    if (channel != 1) return static_cast<int>(std::lround(config_.ammeterZeroRaw));
    // A running motor's current ripples by a few tenths of an ampere.
    double amps = mixerAmps_;
    if (!faults_.mixerStopped) amps += (static_cast<double>(hashNoise(100) % 7) - 3.0) * 0.1;
    return static_cast<int>(std::lround(config_.ammeterZeroRaw + std::max(0.0, amps) / perCount));
}

void PlantModel::setGateWaterShare(int scale, int gate, double share) {
    if (!OneBased<ScaleState, kScaleRows>::contains(scale) || gate < 1 || gate > kBinsPerScale) return;
    scales_[scale].waterShare[static_cast<std::size_t>(gate)] = std::clamp(share, 0.0, 1.0);
}

Makeup PlantModel::makeupOf(int s, int gate, double kg) const {
    switch (config_.scales[s].kind) {
        case MaterialKind::Cement: return {0, kg, 0};
        case MaterialKind::Water: return {kg, 0, 0};
        case MaterialKind::Admixture: return {0, 0, kg};
        case MaterialKind::Gravel:
        case MaterialKind::Sand: break;
    }
    return {kg * scales_[s].waterShare[static_cast<std::size_t>(gate)], 0, 0};
}

bool PlantModel::binRefilling(int scale, int gate) const {
    if (!OneBased<ScaleState, kScaleRows>::contains(scale) || gate < 1 || gate > kBinsPerScale) return false;
    return scales_[scale].refilling[static_cast<std::size_t>(gate)];
}

}  // namespace kelmar
