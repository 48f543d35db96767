#pragma once
// The PC keyboard on a plant with its real panel keypad: the keys reach the
// screen models directly where the screens give the keyboard a role — the
// confirmation dialog's box and buttons, the mimic's entry grids, the main
// screen's F-keys, the mix design screen and the order strip. Runs on the plant
// thread; the windows post the keys to it.
namespace kelmar {

class Application;

enum class PcKey { Digit, Point, Backspace, Enter, Escape, Left, Right, Up, Down, F1, F2, F3, F4, F5, F6, F7, F8, Y, N };

/// One key pressed (`digit` 0..9 with PcKey::Digit); returns whether a model took it.
bool pressPcKey(Application& app, PcKey key, int digit = 0);

}  // namespace kelmar
