#pragma once
// The plant's make-up as a data folder describes it: scales, bins and their
// assignment from the calibration database, composed. The controller checks its I/O
// map against it before it starts, and the plant process builds its simulated plant
// from it, so both see the same plant.
#include <filesystem>

#include "core/plant.h"
#include "core/result.h"
#include "platform/clock.h"

namespace kelmar {

/// Loads the calibration of `dataDir` into `plant` and composes it. A folder without
/// the calibration gives the plant of an empty calibration (no scale in use). The first
/// failure is returned; the plant is composed all the same.
Status loadPlantMakeUp(Plant& plant, const std::filesystem::path& dataDir, const Clock& clock);

}  // namespace kelmar
