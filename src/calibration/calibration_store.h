#pragma once
// The calibration database "MzFull.Mdb": table Sc (one row per scale, Co 1..16) with
// capacity, division, decimals, material kind, span and zero count, and table Bn (one
// row per bin, Co 1..35) with the assignment of bins to scales. The plant controller
// loads both at start-up and writes a scale's span and zero count when a calibration is
// confirmed; the set-up utility edits the set-up columns through the same layout.
// This code depends on the plant model and the database only.
#include <filesystem>

#include "core/format.h"
#include "core/plant.h"
#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

/// File name of the calibration database in the data folder.
inline constexpr const char* kCalibrationDatabase = "MzFull.Mdb";
/// Zero count of a scale that has never been calibrated.
inline constexpr float kDefaultZeroCount = 360;
/// Dam1 of the rows the plant controller creates.
inline constexpr const char* kCreatedByController = "init";

/// Tables Sc and Bn with their "Primary" index on Co. Used by the loaders here and by
/// the set-up utility.
const DbSchema& calibrationSchema();

/// "MzFull.Mdb" in the plant's data folder.
std::filesystem::path calibrationDatabasePath(const Plant& plant);

/// The span of a scale that has no calibration yet: 15 % above full scale spread over
/// the 4095 counts, (fuSc + fuSc × 0.15) / 4095 rounded to 13 decimals; 1 when fuSc is 0
/// or less. Used by the loader, the calibration screen and the set-up utility.
double defaultSpan(double fuSc);

/// Called by start-up after the settings block and before the composition: reads BnSe
/// and BnSc of bins 1..35 from table Bn, creating each missing row from the in-memory
/// bin (Tm1 now, Dam1 "init"). Stops at the first failure; a database that cannot be
/// opened is repaired for the next start and the bins stay as they are.
Status loadBinSetup(Plant& plant, const DateTime& now);

/// Called by start-up right after loadBinSetup: reads FuSc, Enkg, Pnt, SoJa, Span and
/// ZeroG of scales 1..16 from table Sc. A missing row is created from the in-memory
/// scale with the default span and zero count 360, which the scale takes too; a stored
/// span of 0 on a scale with a capacity is replaced by the default span and zero count
/// 360 in memory and in the row (Tm now, Dam "init"). A division of 0 is taken as 1.
Status loadScaleCalibration(Plant& plant, const DateTime& now);

/// Called when the operator confirms a calibration: writes Span and ZeroG of the scale
/// with Tm now and Dam the person in charge (setting text 23); a missing row is created
/// with the scale's set-up columns as well.
Status saveScaleCalibration(Plant& plant, const DateTime& now, int scale);

}  // namespace kelmar
