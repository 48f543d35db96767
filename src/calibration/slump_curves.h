#pragma once
// Slump reference curves: per design and batch-volume class, two stored curves of 90 mixing
// seconds in table SL of "MzSLpM.Mdb", shown on the mimic's mixing graph beside the curve
// measured while the batch mixes.
#include <string>

#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

inline constexpr int kSlumpPoints = 90;

/// The volume class 1..7 of a batch of m3 cubic metres: up to 1.0, 1.5, 2.0, 2.5, 3.0, 3.5
/// (bounds included), above 3.5.
int volumeClass(double m3);

/// The key of the batch last mixed, as the mimic's labels show it: the design label (design
/// number in "0000" and the design text in brackets), the volume class label and the code label.
struct SlumpKey {
    std::string designLabel;
    std::string classLabel;
    std::string codeLabel;
};

/// Called at start-up and after every slump save: rebuilds plant.slumpRefs from table SL in
/// key order.
Status slumpGabRead(Plant& plant);

/// Called by the mimic's slump save command while the mixer is idle: clamps negative points
/// of the measured curve (curve 3) to 0 in memory and stores it as both reference curves of
/// the key; a second save under the same key replaces the row's curves.
Status slumpDataSave(Plant& plant, const SlumpKey& key);

/// Called when a batch starts mixing, after the caller has cleared curves 1 and 2: fills
/// them from the first stored row of the design of the batch in the mixer (finished record
/// 4) with code 0 and the given class. No match leaves them as they are.
void findSlumpCurves(Plant& plant, int volumeClass);

}  // namespace kelmar
