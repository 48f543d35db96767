#pragma once
// The end of work, run when the operator confirms " 작업을 종료 하시겠습니까?".
// Memory is the only truth for the settings and the learned dosing values while
// the plant runs; here they reach their files. The order matters: the modes are
// stored from the lamps before the lamps go out, and every output is switched
// off before the settings are written, so a plant left running by a failing
// disk is never the result of ending the work.
#include <vector>

#include "core/plant.h"
#include "core/result.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

class SettingsStore;

/// The steps that failed and were skipped, in order; each is also in the
/// diagnostic log.
struct ProgramEndReport {
    std::vector<Error> skipped;
    bool ok() const { return skipped.empty(); }
};

/// The program end: adds the running mixer time, saves the dosing steps, the bin
/// ranges and the scale parameters, blanks setting text 24, switches every output
/// off, stores "IoAutoChebell", puts every lamp out, stores "PrLine", saves the
/// settings block and stores "ChehaOnOff". Every step runs even when one before it
/// failed. Called by the application when the end of work is confirmed (or its
/// headless run time is up); the application then ends the program.
ProgramEndReport programEnd(Plant& plant, IoImage& io, SettingsStore& store, const ScanTime& time);

}  // namespace kelmar
