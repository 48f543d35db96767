#pragma once
// What the mimic's mixing graph shows: the slump measured once per mixing
// second of the batch in the mixer, and the two reference curves stored for
// its design and volume class, on a time axis of 90 seconds. The slump meter is
// the mixer's current channel (channel 1), so every curve is in amperes.
#include <string>
#include <vector>

#include "core/plant.h"

namespace kelmar {

inline constexpr int kMixingGraphSeconds = 90;
/// The unit of the slump meter's values: the mixer current of channel 1.
inline constexpr const char* kSlumpUnit = "A";

struct MixingGraphView {
    double axisMinimum = 0;
    double axisMaximum = 0;
    std::string unit = kSlumpUnit;
    bool mixing = false;             // the batch in the mixer is being mixed: the curve grows
    std::vector<double> reference1;  // seconds 1..90; empty when no reference is stored
    std::vector<double> reference2;
    std::vector<double> measured;    // seconds 1..n measured so far
    bool operator==(const MixingGraphView&) const = default;
};

/// The graph as the plant stands: read by the mimic window after each tick.
/// While a batch mixes the measured curve runs up to the current mixing second;
/// once mixed it shows all 90 seconds.
///
/// The value axis runs between the graph limits the operator set for the slump
/// meter (`axisMinimum`, `axisMaximum`) while every point drawn lies between
/// them; a point outside them, or limits that make no range, widen it to the
/// meter's whole range, 0 to channel 1's `FullAmp` (or to the highest point
/// when one lies above), so that no curve is drawn off the graph.
MixingGraphView mixingGraphView(const Plant& plant, double axisMinimum, double axisMaximum);

}  // namespace kelmar
