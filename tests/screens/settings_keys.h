#pragma once
// Typing on the panel keypad for the settings screens' tests: each key goes down for
// one keypad pass of the screen and comes up again, as the operator presses it.
#include <string>

#include "core/plant.h"
#include "screens/key_map.h"

namespace kelmar::testing {

/// One pass with key row.bit newly down; returns whether the screen took it.
inline bool pressKey(Plant& plant, KeypadScreen& screen, PanelKey key) {
    plant.panel.Key[key.row][key.bit] = 1;
    const bool taken = screen.handleKeypad(plant.panel);
    plant.panel.KeyPrev = plant.panel.Key;
    plant.panel.Key[key.row][key.bit] = 0;
    plant.panel.KeyPrev = plant.panel.Key;
    return taken;
}

/// The numeric keys: '0'..'9', '.' and '\n' (Enter) as the keypad wires them.
inline PanelKey numericKey(char c) {
    switch (c) {
        case '7': return {2, 1};
        case '4': return {2, 2};
        case '1': return {2, 3};
        case '0': return {2, 4};
        case '8': return {2, 5};
        case '.': return {2, 6};
        case '2': return {2, 7};
        case '5': return {2, 8};
        case '9': return {1, 5};
        case '6': return {1, 6};
        case '3': return {1, 7};
        default: return keys::kEnter;
    }
}

/// Types `keys` on the keypad: digits, '.', '\n' for Enter, 'x' for the erase key 3.7.
inline void typeKeys(Plant& plant, KeypadScreen& screen, const std::string& keys) {
    for (char c : keys) pressKey(plant, screen, c == 'x' ? keys::kErase : numericKey(c));
}

}  // namespace kelmar::testing
