#pragma once
// A plausible plant for the simulator: when the program runs on the simulated plant
// and its data folder is empty, the folder is given the calibration the simulator
// is built to match, six mix designs for a mixer of 3 m³ and dosing parameters
// that suit the simulated gates, so that the first order weighs within tolerance.
// A folder that holds anything is never touched.
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/clock.h"

namespace kelmar {

/// One seeded mix design: number, name, mixing seconds, mixer capacity (m³) and the
/// quantities per m³ of bins G1, G2, S1, S2, C1, C2, W1, AD1, AD2, AD3.
struct SeedDesign {
    int code = 0;
    std::string name;
    double mixSeconds = 0;
    double capacityM3 = 0;
    std::vector<double> perM3;
};

/// The designs a fresh simulated plant starts with.
const std::vector<SeedDesign>& seedDesigns();

/// True when `folder` does not exist or holds nothing. Called by the program before
/// it decides to seed.
bool dataFolderIsEmpty(const std::filesystem::path& folder);

/// Writes the plant into `folder` (created when missing): "MzFull.Mdb" (the typical
/// eight-scale plant of the simulator, fresh calibration), "MzScBn.Mdb" (fine feed and
/// free fall per kind of material), "MzSLpM.Mdb" (the settings with the tolerance
/// ranges and the belt and door times of the simulated plant), "MzBhp.Mdb" (the
/// designs) and "MzLamp.Txt" (the indicator lamps named after the simulator's wiring). Called by the program in simulated mode when the folder is empty. Every
/// store is written; the first failure is returned.
Status seedDataFolder(const std::filesystem::path& folder, const Clock& clock);

}  // namespace kelmar
