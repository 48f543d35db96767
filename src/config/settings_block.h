#pragma once
// The settings block: 57 setting texts in table S of "MzSLpM.Mdb", filled with built-in
// defaults, overwritten by the table at start-up and unpacked into the typed values the
// program reads (timers, limits, options, serial ports, bin ranges, moisture and grading
// tables, zero offsets, free-fall learning, slump meter scaling). The screens change the
// typed values and re-pack the texts they own; the block reaches table S at program end.
#include <initializer_list>
#include <string>

#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

class Clock;
class SettingsStore;

/// The built-in default of setting text n (1..57).
std::string defaultSettingText(int n);

/// Called once at start-up, before the calibration and the dosing parameters are loaded:
/// fills the defaults, reads table S (adding a record with the default for every missing
/// text), unpacks the texts with the start-up rules, then reads the per-user values
/// (installation date, access codes, printer line counter, modes, messages). Every step
/// runs; the returned status is the first failure, for the caller to skip.
Status loadSettings(Plant& plant, SettingsStore& store, const Clock& clock);

/// The unpacking part of loadSettings, on the texts already in plant.settings.Texts: blank
/// spare captions become " ", text 40 is cut to 30 characters, text 39 to 16 digits, text 23
/// becomes " ", limit 9 is at least 5, options 75, 76, 93 and 96 are cleared and option 7 set.
void unpackSettings(Plant& plant);

/// Called at program end: writes the 57 setting texts to table S, all or nothing.
Status saveSettings(const Plant& plant);
/// Writes the setting texts `texts` (numbers 1..57) to table S in one transaction, all or
/// nothing. Called when a screen closes with the texts it owns (the dosing screen's bin
/// ranges, texts 15..18).
Status saveSettingTexts(const Plant& plant, std::initializer_list<int> texts);

/// Called by the environment screen's save and the dosing screen's mode switch: text 12 from
/// the 100 options, one digit each.
void packOptions(Plant& plant);
/// Called by the environment screen's save: text 1 from Timers 1..20 in "000.0".
void packTimers(Plant& plant);
/// Called whenever a limit changes: text 11, limits 1..14 in "0" and limit 15 in "0.0",
/// each right-aligned in 5 characters.
void packLimits(Plant& plant);
/// Called at program end: texts 15..18 from each bin's OverRange, UnderRange, PlusTol and
/// MinusTol in "0.0", 3 characters per bin.
void packBinRanges(Plant& plant);
/// Called whenever the zero offsets change: text 22 from each scale's ZeroOffset in its
/// weight pattern right-aligned in 6 characters ("000000" beyond ScaleCount), copied to the
/// per-user value "SpanEd".
Status packZeroOffsets(Plant& plant, SettingsStore& store);
/// Called at program end: text 14 from MixerRunSeconds in "0".
void packMixerRunSeconds(Plant& plant);

}  // namespace kelmar
