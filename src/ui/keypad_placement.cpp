#include "ui/keypad_placement.h"

#include <algorithm>
#include <cmath>

#include "ui/twip_canvas.h"

namespace kelmar::ui {
namespace {

// Full-size keys beside the plant windows.
constexpr int kBesideKeyWidth = 74;
constexpr int kBesideKeyHeight = 54;
// The floating panel's keys: as wide as the room allows, within these bounds.
constexpr int kSmallestKey = 26;
constexpr int kLargestFloatingKey = 44;
// The title row; margins and spacing: roomy beside the windows, tight on the panel.
constexpr int kTitleRow = 26;
constexpr int kBesideSpacing = 4;
constexpr int kBesideMargin = 6;
constexpr int kFloatingSpacing = 2;
constexpr int kFloatingMargin = 4;
constexpr int kColumns = 8;
// Below the plant windows the keys are as tall as the band allows, within these bounds.
constexpr int kLowestBelowKey = 36;
constexpr int kRows = 5;

int px(int twips, double scale) { return static_cast<int>(std::floor(twips * scale / kTwipsPerPixel)); }

}  // namespace

QRect floatingKeypadRoomTwips() {
    // Right of x 14100 (the widest dialog, 9000 twips centred, ends there), from
    // under the alarm line (5550) to the bottom of the indicator lamps (12450).
    return QRect(QPoint(14150, 5550), QPoint(18900, 12450));
}

QSize keypadSizeFor(const KeypadLayout& l) {
    return QSize(2 * l.margin + kColumns * l.keyWidth + (kColumns - 1) * l.spacing,
                 2 * l.margin + kTitleRow + l.spacing + kRows * l.keyHeight + (kRows - 1) * l.spacing);
}

KeypadLayout placeKeypad(const QRect& desktop, const QRect& plantWindows, const QRect& mainWindow, double scale,
                         const KeypadPlace& saved) {
    KeypadLayout beside;
    beside.beside = true;
    beside.keyWidth = kBesideKeyWidth;
    beside.keyHeight = kBesideKeyHeight;
    beside.points = 9;
    beside.spacing = kBesideSpacing;
    beside.margin = kBesideMargin;
    if (desktop.right() - plantWindows.right() >= keypadSizeFor(beside).width()) {
        beside.topLeft = QPoint(plantWindows.right() + 1, plantWindows.top());
        return beside;
    }
    // Below the windows, under the main window's left edge (the band under the mimic
    // is left to the test weights and other windows).
    KeypadLayout below = beside;
    below.beside = false;
    below.below = true;
    below.keyHeight = 0;
    const int fixedHeight = keypadSizeFor(below).height();
    const int band = desktop.bottom() - plantWindows.bottom();
    below.keyHeight = std::min(kBesideKeyHeight, (band - fixedHeight) / kRows);
    if (below.keyHeight >= kLowestBelowKey) {
        below.topLeft = QPoint(mainWindow.left(), plantWindows.bottom() + 1);
        if (saved.placed && desktop.contains(QRect(QPoint(saved.x, saved.y), keypadSizeFor(below)))) {
            below.topLeft = QPoint(saved.x, saved.y);
        }
        return below;
    }
    KeypadLayout layout;
    layout.spacing = kFloatingSpacing;
    layout.margin = kFloatingMargin;
    const QRect roomTwips = floatingKeypadRoomTwips();
    const QRect room(mainWindow.left() + px(roomTwips.left(), scale), mainWindow.top() + px(roomTwips.top(), scale),
                     px(roomTwips.width(), scale), px(roomTwips.height(), scale));
    const int key = std::clamp((room.width() - 2 * layout.margin - (kColumns - 1) * layout.spacing) / kColumns,
                               kSmallestKey, kLargestFloatingKey);
    layout.keyWidth = key;
    // The room is tall: the keys take three short lines of caption.
    layout.keyHeight = 40;
    layout.points = key >= 38 ? 7.5 : 6.5;
    const QSize size = keypadSizeFor(layout);
    layout.topLeft = QPoint(room.right() + 1 - size.width(), room.bottom() + 1 - size.height());
    // The place the operator chose, while it is still on the desktop.
    if (saved.placed && desktop.contains(QRect(QPoint(saved.x, saved.y), size))) {
        layout.topLeft = QPoint(saved.x, saved.y);
    }
    return layout;
}

}  // namespace kelmar::ui
