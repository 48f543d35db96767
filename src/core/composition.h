#pragma once
#include <string>

#include "core/plant.h"

namespace kelmar {

/// Material kind of a scale's SoJa: 1 gravel, 2 sand, 3 cement, 4 water, any other admixture.
enum class MaterialKind { Gravel, Sand, Cement, Water, Admixture };

MaterialKind materialKindOf(int soJa);

/// First bin number of the kind's block (1, 6, 11, 16, 21) and its size (5, or 15 for admixture).
int firstBinOf(MaterialKind kind);
int blockSizeOf(MaterialKind kind);

/// Letter of a kind: "G", "S", "C", "W", "AD".
const char* letterOf(MaterialKind kind);

/// Display name of bin 1..35: "G1".."G5", "S1".."S5", "C1".."C5", "W1".."W5", "AD1".."AD15".
std::string binName(int binNo);

/// Builds each scale's BinList and BinCount, BinOrder, GsScaleCount, MaterialCount
/// and the material slots from the calibration tables. Called at start-up after the
/// calibration is loaded, and again whenever the bin assignment changes.
void composePlant(Plant& plant);

}  // namespace kelmar
