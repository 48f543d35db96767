#pragma once
// The PC keyboard on a plant with its real panel keypad: the keys reach the
// screen models directly where the screens give the keyboard a role — the
// confirmation dialog's box and buttons, the mimic's entry grids, the main
// screen's F-keys, the mix design screen, the order strip, the code dialog and
// the calibration screen. Runs on the plant thread; the windows post the keys to it.
// Alt+1 and Alt+2 are the confirmation dialog's shortcuts for OK and Cancel; F11
// opens and closes the I/O monitor from the main screen.
#include <deque>

namespace kelmar {

class Application;

enum class PcKey { Digit, Point, Backspace, Enter, Escape, Left, Right, Up, Down, F1, F2, F3, F4, F5, F6, F7, F8, F11, Y, N, Alt1, Alt2 };

/// One key pressed (`digit` 0..9 with PcKey::Digit); returns whether a model took it.
bool pressPcKey(Application& app, PcKey key, int digit = 0);

/// Keys from the PC keyboard wait here for the scan: the application hands the
/// oldest one to `pressPcKey` before each scan, so keys typed faster than the scan
/// reach the screens one per scan, in the order typed, none dropped.
class PcKeyQueue {
public:
    void push(PcKey key, int digit = 0) { keys_.push_back(Queued{key, digit}); }
    /// Hands the oldest waiting key to the screens; false when none waited.
    bool handOne(Application& app);
    std::size_t waiting() const { return keys_.size(); }

private:
    struct Queued {
        PcKey key;
        int digit;
    };
    std::deque<Queued> keys_;
};

}  // namespace kelmar
