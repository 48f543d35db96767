#pragma once
// What the mimic's mixing graph shows: the slump measured once per mixing
// second of the batch in the mixer, and the two reference curves stored for
// its design and volume class, on a time axis of 90 seconds and a value axis
// whose limits the slump meter's settings give.
#include <vector>

#include "core/plant.h"

namespace kelmar {

inline constexpr int kMixingGraphSeconds = 90;

struct MixingGraphView {
    double axisMinimum = 0;
    double axisMaximum = 0;
    std::vector<double> reference1;  // seconds 1..90; empty when no reference is stored
    std::vector<double> reference2;
    std::vector<double> measured;    // seconds 1..n measured so far
    bool operator==(const MixingGraphView&) const = default;
};

/// The graph as the plant stands: read by the mimic window after each tick.
/// While a batch mixes the measured curve runs up to the current mixing second;
/// once mixed it shows all 90 seconds.
MixingGraphView mixingGraphView(const Plant& plant, double axisMinimum, double axisMaximum);

}  // namespace kelmar
