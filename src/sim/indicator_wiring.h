#pragma once
// What the simulated plant wires to the indicator inputs (offsets 72..79): the
// motors, doors and bins a crew watches on the main screen's lamps. Each input
// follows the model's own state, so a lamp lights because the belt really runs
// or the silo really is low. The label file the simulated site starts with names
// the lamps after this wiring.
#include <string>

#include "core/plant.h"

namespace kelmar {

class PlantModel;

/// Indicator inputs 1..8 (offset 72).
inline constexpr int kSimMixerMotorBit = 1;  // also lamp 0
inline constexpr int kSimBeltMotorBit = 2;   // also lamp 65
inline constexpr int kSimDoorOpenBit = 3;
inline constexpr int kSimDoorClosedBit = 4;
inline constexpr int kSimIntermediateBinLoadedBit = 5;
inline constexpr int kSimTruckPresentBit = 6;
inline constexpr int kSimShippingBellBit = 7;
inline constexpr int kSimMixerLoadingBit = 8;
/// Per scale s (1..8): feed running, discharge gate open, vibrator running.
constexpr int simFeedingBit(int scale) { return 8 + scale; }
constexpr int simDischargeBit(int scale) { return 16 + scale; }
constexpr int simVibratorBit(int scale) { return 24 + scale; }
/// Low levels of the stocked bins from this bit on, scale by scale and gate by gate.
inline constexpr int kSimFirstBinLowBit = 33;

/// The byte the plant puts on indicator offset 72..79; 0 for other offsets.
int simIndicatorByte(const PlantModel& model, int offset);

/// The text of the lamp label file for a plant wired as the simulator wires it:
/// a comment, then "N name" for every wired lamp, lamp 0 and 65 included. Bin names
/// come from the plant's composition, so the low levels name their bins.
std::string simIndicatorLabelText(const Plant& plant);

}  // namespace kelmar
