#pragma once
// Where the on-screen keypad goes. The main window's order line (the received
// frame), link switch and batch number sit at its top, its dialogs in its
// middle; the keypad must cover none of them. When the desktop has room beside
// the two plant windows the keypad stands there as a window of its own, with
// full-size keys. When the desktop is taller than the plant windows (a 1920 × 1080
// or 1280 × 1024 screen shows them scaled to its width, leaving a band below) it
// stands in that band under the main window, covering nothing. Otherwise it is a
// small panel that stays on top, sized to the lower right of the main window's
// indicator lamps (clear of the dialogs, which are centred on the main window and
// no wider than its middle half), where the operator can move it or hide it; a
// place the operator chose is kept.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "config/keypad_place.h"

namespace kelmar::ui {

struct KeypadLayout {
    bool beside = false;  // a window beside the plant windows
    bool below = false;   // in the band below the plant windows; neither: a floating panel on top
    QPoint topLeft;
    int keyWidth = 0;     // px
    int keyHeight = 0;
    double points = 9;    // the keys' font size
    int spacing = 4;      // between keys, px
    int margin = 6;       // around the keys, px
};

/// The room on the main window that a floating keypad may take, in the main
/// window's twips: right of the dialogs, below the alarm line, above the bottom bar.
QRect floatingKeypadRoomTwips();

/// The keypad's whole size for a layout's keys, spacing and margins, with its title row.
QSize keypadSizeFor(const KeypadLayout& layout);

/// `desktop`: the virtual desktop; `plantWindows`: the rectangle both plant windows
/// cover; `mainWindow`: the main window's rectangle and `scale` its scale; `saved`:
/// where the operator last left the floating panel.
KeypadLayout placeKeypad(const QRect& desktop, const QRect& plantWindows, const QRect& mainWindow, double scale,
                         const KeypadPlace& saved);

}  // namespace kelmar::ui
