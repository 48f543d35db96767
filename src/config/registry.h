#pragma once
// The per-user values of the plant controller, application "QuPanel", section "SetG": the
// installation date, the printer line counter, the bell and automatic modes, the shipping
// link switch, the copy of the zero offsets and the eight stop-banner messages. They live
// apart from the settings database so that they survive its loss. The access codes kept in
// the same section are handled by access_code.h.
#include <string>
#include <string_view>

#include "core/plant.h"
#include "core/result.h"

namespace kelmar {

class Clock;
class SettingsStore;

inline constexpr const char* kRegistryApp = "QuPanel";
inline constexpr const char* kRegistrySection = "SetG";
inline constexpr int kMessageCount = 8;

/// Called by the start-up window: the installation date "yyyy-mm-dd". When the stored value
/// is shorter than 5 characters, today's date is stored and returned.
std::string loadSetupDate(SettingsStore& store, const Clock& clock);

/// Called by the settings load at start-up, after the setting texts are unpacked: prepares
/// the access codes, reads the printer line counter ("PrLine", then the one in
/// "IoAutoChebell"), the shipping bell mode (lamp 1.1) and the automatic mode (lamp 2.5) from
/// "IoAutoChebell", and the eight messages. A value that cannot be read counts as empty;
/// the returned status reports the first store failure, every step runs.
Status loadRegistryValues(Plant& plant, SettingsStore& store);

/// Called when the main screen loads: ShippingLinkOn from "ChehaOnOff" (a non-zero number).
void loadShippingLinkSwitch(Plant& plant, const SettingsStore& store);

/// Called once the moisture probes are set up: a probe the operator switched off
/// ("Probe" + bin name, e.g. "ProbeS1" = "0") stays off for this user.
void loadProbeSwitches(Plant& plant, const SettingsStore& store);
/// Called when the operator switches the probe of aggregate bin 1..10 on or off:
/// "Probe" + bin name = "1" or "0".
Status saveProbeSwitch(const Plant& plant, SettingsStore& store, int bin);

/// Called at program end: "IoAutoChebell" = bell mode, automatic mode, the printer line
/// counter in "00", then "0000".
Status saveIoAutoChebell(const Plant& plant, SettingsStore& store);
/// Called at program end: "PrLine" = the printer line counter in "0".
Status savePrintLine(const Plant& plant, SettingsStore& store);
/// Called at program end: "ChehaOnOff" = "1" or "0".
Status saveShippingLinkSwitch(const Plant& plant, SettingsStore& store);
/// Called by the environment screen when the operator enters message n (1..8): keeps it in
/// the settings block and stores "StgMeS" + n at once.
Status saveMessage(Plant& plant, SettingsStore& store, int n, std::string_view text);
/// Called whenever the zero offsets are packed: "SpanEd" = the packed text.
Status saveZeroOffsetCopy(SettingsStore& store, std::string_view packed);

/// The "IoAutoChebell" text: exactly 8 characters as stored, else "00000000".
std::string ioAutoChebellText(std::string_view stored);

}  // namespace kelmar
