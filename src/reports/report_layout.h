#pragma once
// The plant's layout as a program other than the plant controller needs it for the
// reports: settings, bin assignment, scale decimals, material slots, mix designs and
// the batch heading, read from the data folder without changing anything there.
#include <filesystem>

#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

/// Used by kelmar-report. The settings, calibration and design files are copied into
/// `scratch` (an empty folder of the caller's) and read there by the plant's own
/// loaders, which may add missing rows or tables to the copies; the data folder is only
/// read. The returned plant's DataPath is `dataFolder`, so the month databases are
/// found there. Fails when the data folder cannot be read.
Result<Plant> loadReportLayout(const std::filesystem::path& dataFolder, const std::filesystem::path& scratch);

}  // namespace kelmar
