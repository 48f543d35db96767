#pragma once
// The moisture probes on the mimic's moisture panel. A bin with a probe shows in its
// moisture box the value the probe measured, marked "M" after the number ("5.8M"), as
// long as the probe is switched on and has a value; otherwise the typed value, as a
// plant without probes shows it. The row's caption says whether the bin has a probe
// and whether it is on ("S1 ●") or switched off ("S1 ○"); pressing the caption switches
// the probe (kept per user in the settings file). Pressing the panel's title shows the
// typed values in every box for as long as the operator wants ("수분(%) 입력값"), and
// pressing it again the measured ones.
#include <string>

#include "core/plant.h"
#include "core/result.h"
#include "platform/settings_store.h"
#include "screens/mimic_view.h"

namespace kelmar {

/// The mark after a measured moisture in its box.
inline constexpr const char* kMeasuredMark = "M";
/// Caption marks of a bin with a probe: switched on, switched off.
inline constexpr const char* kProbeOnMark = " ●";
inline constexpr const char* kProbeOffMark = " ○";
/// The panel's title, and the title while the typed values are shown.
inline constexpr const char* kMoistureTitle = "수분(%)";
inline constexpr const char* kMoistureTypedTitle = "수분(%) 입력값";

/// The aggregate bin 1..10 of moisture grid row `row` (1..), 0 for none.
int moistureRowBin(const Plant& plant, int row);

/// Refreshes the moisture grid's captions and boxes from the probes; rows of bins
/// without a probe are left as the entry keeps them. Called on every link tick.
void showMoistureProbes(const Plant& plant, MimicLayout& layout);

/// The caption of row `row` pressed: the bin's probe is switched off or on again and
/// the switch is stored for the user. False (nothing changed) for a row without a probe.
bool toggleMoistureProbe(Plant& plant, MimicLayout& layout, SettingsStore& store, int row);

/// The panel's title pressed: typed values shown, or measured ones again.
void toggleTypedMoisture(const Plant& plant, MimicLayout& layout);

}  // namespace kelmar
