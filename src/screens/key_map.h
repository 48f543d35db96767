#pragma once
// The panel keypad: 40 keys wired as five input rows of eight bits. A key is
// named by its row and bit ("key 3.8"); it acts on the scan in which it goes
// down, so a key held over many scans acts once. The digits, the point and
// Enter are read by `readNumericKey` (numeric_entry.h); the other keys have a
// fixed role on every screen unless the screen's own handler says otherwise.
#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/plant.h"
#include "screens/numeric_entry.h"

namespace kelmar {

struct PanelKey {
    int row = 0;
    int bit = 0;
};

namespace keys {

inline constexpr PanelKey kAlarmGo{1, 1};      // "ALARM GO"; with kBuzzerReset held: "A' GO RESET"
inline constexpr PanelKey kBuzzerReset{1, 3};  // "BZ. RESET"
inline constexpr PanelKey kEnter{1, 8};
inline constexpr PanelKey kRight{3, 1};        // one row up in the mimic's timer grid
inline constexpr PanelKey kLeft{3, 2};
inline constexpr PanelKey kDown{3, 3};
inline constexpr PanelKey kUp{3, 4};
inline constexpr PanelKey kReset{3, 5};        // with kShift held: the sequencer reset
inline constexpr PanelKey kPanels{3, 6};       // moisture panel; with kShift: grading panel
inline constexpr PanelKey kErase{3, 7};        // last character of the open entry box
inline constexpr PanelKey kShift{3, 8};
inline constexpr PanelKey kDischargeStart{5, 1};
inline constexpr PanelKey kWeighingStart{5, 2};
inline constexpr PanelKey kAutomatic{5, 3};
inline constexpr PanelKey kContinuousWork{5, 4};
inline constexpr PanelKey kShippingOrder{5, 5};
inline constexpr PanelKey kAutoZero{5, 6};
inline constexpr PanelKey kZero{5, 7};
inline constexpr PanelKey kZeroReset{5, 8};    // with kShift held on the main screen: mixer running time reset

/// Function key F1..F8: keys 4.1..4.8.
constexpr PanelKey function(int n) { return PanelKey{4, n}; }

}  // namespace keys

/// The key went down in this scan. Used by every keypad handler.
inline bool pressed(const PanelBits& panel, PanelKey key) { return keyPressed(panel, key.row, key.bit); }
/// The key is down (the shift key and the held half of a two-key command).
inline bool held(const PanelBits& panel, PanelKey key) { return keyHeld(panel, key.row, key.bit); }

/// What F1..F8 do on a screen, in a word or two, as the keypad shows it on its
/// keys; an empty caption: the key does nothing there now.
using FunctionKeyCaptions = std::array<std::string, 8>;

/// Captions of some F-keys by number (1..8), the others empty.
inline FunctionKeyCaptions captionsOf(std::initializer_list<std::pair<int, const char*>> keys) {
    FunctionKeyCaptions captions;
    for (const auto& [n, caption] : keys) {
        if (n >= 1 && n <= 8) captions[static_cast<std::size_t>(n - 1)] = caption;
    }
    return captions;
}

/// A screen that the keypad pass serves while it is in front (`ScreenNo`).
class KeypadScreen {
public:
    virtual ~KeypadScreen() = default;
    /// What the F-keys do on this screen as it stands now; read by the keypad
    /// pass for the on-screen keypad after every scan. Each screen says it beside
    /// its own key handling, so the captions cannot drift from what the keys do.
    virtual FunctionKeyCaptions functionKeys() const { return {}; }
    /// Called by the keypad pass once per scan while this screen is in front; the
    /// first key of the screen's own order that matches acts. Returns whether a
    /// key was taken, for the acknowledge lamp.
    virtual bool handleKeypad(const PanelBits& panel) = 0;
};

/// The numeric entry keys for an open box: the numeric key reader's digit, point
/// or Enter, else key 3.7. Used by the dialogs' keypad handlers.
inline EntryAction typeIntoBox(NumericEntry& box, const PanelBits& panel) {
    const int code = readNumericKey(panel);
    if (code != kKeyNone) return box.key(code);
    if (pressed(panel, keys::kErase)) return box.erase();
    return EntryAction::Ignored;
}

}  // namespace kelmar
