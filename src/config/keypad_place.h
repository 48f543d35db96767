#pragma once
// Where the operator left the on-screen keypad and whether it was shown, kept per
// user (application "QuPanel", section "Keypad"), so the panel comes back where
// the crew put it. Only the floating panel is placed by hand; beside the plant
// windows the keypad has a fixed place.
#include "core/result.h"

namespace kelmar {

class SettingsStore;

struct KeypadPlace {
    bool placed = false;  // the operator has moved the panel: x, y hold its top left corner
    int x = 0;
    int y = 0;
    bool shown = true;

    bool operator==(const KeypadPlace&) const = default;
};

/// Read once when the main screen loads; values that do not read as numbers count
/// as never placed, anything but "0" for "Shown" as shown.
KeypadPlace loadKeypadPlace(const SettingsStore& store);
/// Written when the operator has moved, hidden or shown the panel.
Status saveKeypadPlace(SettingsStore& store, const KeypadPlace& place);

}  // namespace kelmar
