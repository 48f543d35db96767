#pragma once
// The dosing parameters in "MzScBn.Mdb": table Sc holds one record per scale (settle and
// discharge times, zero range, split discharge, vibrator weight, gauge factor), table Bn one
// record per row of DosingSteps, each column a packed text of one field per bin 1..35.
// They are read at start-up; from then on memory is the only truth until program end writes
// them back.
#include "core/plant.h"
#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

inline constexpr const char* kDosingDbName = "MzScBn.Mdb";

/// The text of a scale's dosing-mode column (the reserve text ST1 of table Sc) when the
/// scale aims at the set point (`AimSet` 1); a blank keeps the classic rule.
inline constexpr const char* kAimAtSetPointMark = "AIM";

/// The tables, columns and "Primary" indexes of "MzScBn.Mdb".
const DbSchema& dosingDbSchema();

/// Start-up values of the dosing fields of scale s: AnTm 2, ZeroRange 3 % of FuSc (1 when
/// FuSc <= 0), DTm 1, DAnTm 2, GraphRatio 1; the split-discharge and vibrator values are
/// left as they are.
void setScaleDosingDefaults(ScaleRecord& scale);
/// Start-up values of every row and bin of DosingSteps: Mige 2, Nak 1, NakAuto 1, JOn 0.5,
/// JOff 0.5, StepWeight 0.
void setDosingStepDefaults(Plant& plant);

/// Called once at start-up, before loadScaleParameters: defaults, then table Bn (a fresh
/// table gets rows 1..6 holding the defaults for all 35 bins). A record with Co above 6 ends
/// the load.
Status loadDosingSteps(Plant& plant);

/// Called once at start-up, after the calibration (capacities) and the dosing steps are
/// loaded: defaults, then table Sc (a fresh table gets the 16 records of the defaults).
Status loadScaleParameters(Plant& plant);

/// Called at program end: writes the dosing fields of scales 1..16 to table Sc.
Status saveScaleParameters(const Plant& plant);

/// Called at program end for rows 1..6 in order, and by the dosing screen: writes one row of
/// DosingSteps to table Bn, each bin weight in its scale's decimal pattern in 5 characters,
/// jog times in "00.0"; bins not in use as "00000" and "0000".
Status saveDosingStepRow(const Plant& plant, int row);

}  // namespace kelmar
