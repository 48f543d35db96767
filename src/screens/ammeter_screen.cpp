/*
 * Lets the operator edit the plant's ammeter channels in place, through a settings grid, a live
 * grid and a one-line entry box, and writes them through the save callback when the screen closes.
 * Keypad, keyboard and mouse input all lead to the same helpers. On the grid, a digit sets columns
 * 8 and 9 at once; on columns 1 to 7 it opens the box with that digit as its first character.
 * Enter in the box goes to apply, which checks the value against its column, redraws the row and
 * the mimic dial, and moves the cursor right. The view's open flag gates nearly every entry point,
 * so open must run before anything else. The plant's FocusSlot decides whether keys go to the
 * grid, the box or nowhere.
 */
#include "screens/ammeter_screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/format.h"
#include "platform/diag_log.h"
#include "screens/operator_text.h"

namespace kelmar {
namespace {

// kMainScreen is the ScreenNo handed back on close, kAckRow and kAckBit address the lamp that
// lamp() lights, and kCurrentLimit is the exclusive upper bound for the ampere columns in apply.
constexpr int kMainScreen = 1;
constexpr int kAckRow = 4;
constexpr int kAckBit = 7;
constexpr double kCurrentLimit = 5000;

// Formats a value with no decimals, right-aligned to the given width, for the fixed-width grid
// cells.
std::string at(double value, int width) { return alignRight(formatNumber(value, "0"), width); }

}  // namespace

AmmeterScreen::AmmeterScreen(Plant& plant, MimicModel& mimic, AmmeterPanel panel, std::function<Status(const Plant&)> save)
    : plant_(plant), mimic_(mimic), panel_(std::move(panel)), save_(std::move(save)) {}

void AmmeterScreen::open() {
    // A fresh view on each opening puts the cursor back on channel 1, column 1, with the box
    // closed.
    view_ = AmmeterScreenView{};
    view_.open = true;
    // Row 0 of both grids holds headings, so each grid has one row more than there are channels
    // and channel n sits on row n.
    view_.settings.resize(kAmmeterCount + 1, kAmmeterGridCols);
    view_.live.resize(kAmmeterCount + 1, 4);
    const char* headings[] = {"CH", "명    칭", "Full(A)", "눈금", "Limit", "Marker", "FullCnt", "입력", "종류", "OL"};
    for (int c = 0; c < kAmmeterGridCols; ++c) view_.settings.at(0, c) = headings[c];
    view_.live.at(0, 0) = "전류(A)";
    view_.live.at(0, 1) = "Zero";
    view_.live.at(0, 2) = "Raw";
    // refreshLive does nothing unless view_.open is set, so the flag must be set before this call.
    for (int n = 1; n <= kAmmeterCount; ++n) fillRow(n);
    refreshLive();
    // handleKeypad reads FocusSlot to route keys, so the grid has focus from the first key on.
    plant_.ScreenNo = kAmmeterScreen;
    plant_.FocusSlot = kSlotAmmeterGrid;
}

Status AmmeterScreen::endSave() {
    // Closing a screen that is not open writes nothing and reports success.
    if (!view_.open) return {};
    // The view is reset before the save, so the screen closes even when the write fails.
    view_ = AmmeterScreenView{};
    plant_.ScreenNo = kMainScreen;
    plant_.FocusSlot = 0;
    Status saved = save_ ? save_(plant_) : Status{};
    if (!saved) diag().write("ammeter", "closing the ammeter screen: channels not written: " + saved.error().message);
    return saved;
}

void AmmeterScreen::fillRow(int n) {
    const AmmeterChannel& ch = plant_.ammeters[n];
    GridView& g = view_.settings;
    // Column 0 shows the channel number as two digits, e.g. "07". The cursor can never reach this
    // column.
    g.at(n, 0) = formatNumber(n, "00");
    g.at(n, 1) = ch.Name;
    g.at(n, 2) = at(ch.FullAmp, 4);
    g.at(n, 3) = at(ch.DialStep, 4);
    g.at(n, 4) = at(ch.Limit, 4);
    g.at(n, 5) = at(ch.DialMarker, 4);
    g.at(n, 6) = at(ch.FullCount, 5);
    g.at(n, 7) = at(ch.Source, 2);
    g.at(n, 8) = at(ch.Kind, 1);
    g.at(n, 9) = at(ch.AlarmBit, 1);
}

void AmmeterScreen::refreshLive() {
    if (!view_.open) return;
    for (int n = 1; n <= kAmmeterCount; ++n) {
        const AmmeterChannel& ch = plant_.ammeters[n];
        view_.live.at(n, 0) = at(ch.Amps, 5);
        view_.live.at(n, 1) = at(ch.Zero, 5);
        view_.live.at(n, 2) = at(ch.Raw, 4);
    }
}

void AmmeterScreen::lamp() {
    // Sets the bit in the lamp image first, then pushes the whole row to the panel when a writer
    // is wired.
    plant_.panel.Lamp[kAckRow][kAckBit] = 1;
    if (panel_.writeLampRow) panel_.writeLampRow(kAckRow);
}

bool AmmeterScreen::handleKeypad(const PanelBits& panel) {
    // Returns false on every path, including keys it has taken.
    if (!view_.open) return false;
    // This screen acknowledges a key on lamp 4.7; it reports no key to the pass, so
    // the pass's own acknowledge lamp stays dark.
    if (pressed(panel, keys::function(8))) {
        // F8 is checked before focus, so it closes the screen from the grid and from the box
        // alike.
        lamp();
        (void)endSave();
        return false;
    }
    // While the box has focus, only Erase, Enter and digits count; arrows are ignored.
    if (plant_.FocusSlot == kSlotAmmeterBox) {
        if (pressed(panel, keys::kErase)) {
            lamp();
            erase();
            return false;
        }
        const int code = readNumericKey(panel);
        if (code == kKeyEnter) {
            lamp();
            apply();
        } else if (code >= 0 && code <= 9) {
            lamp();
            typeDigit(code);
        }
        return false;
    }
    // With focus 0, which spaceKey sets, every key except F8 is ignored until escape, a click or
    // the zero button gives the grid focus again.
    if (plant_.FocusSlot != kSlotAmmeterGrid) return false;
    struct Move {
        PanelKey key;
        int dRow, dCol;
    };
    // Only the first pressed arrow in this order (right, down, up, left) moves the cursor.
    for (const Move& m : {Move{keys::kRight, 0, 1}, Move{keys::kDown, 1, 0}, Move{keys::kUp, -1, 0}, Move{keys::kLeft, 0, -1}}) {
        if (pressed(panel, m.key)) {
            lamp();
            moveCursor(m.dRow, m.dCol);
            return false;
        }
    }
    const int code = readNumericKey(panel);
    if (code == kKeyEnter) {
        // The keypad's Enter steps right on every column; the name is typed on the keyboard.
        lamp();
        view_.zeroButtonVisible = false;
        stepRight();
    } else if (code >= 0 && code <= 9) {
        lamp();
        digitOnGrid(code);
    }
    return false;
}

void AmmeterScreen::moveCursor(int dRow, int dCol) {
    if (!view_.open || view_.boxVisible) return;
    // Rows stay within the channels and columns stay within 1 to 9. For example, Down on the last
    // channel leaves the cursor where it is.
    view_.row = std::clamp(view_.row + dRow, 1, kAmmeterCount);
    view_.col = std::clamp(view_.col + dCol, 1, kAmmeterGridCols - 1);
    view_.zeroButtonVisible = false;
}

void AmmeterScreen::clickCell(int row, int col) {
    if (!view_.open) return;
    // Escape runs first, so an open box is discarded without being applied, even when the click
    // falls outside the grid.
    escapeKey();
    if (row < 1 || row > kAmmeterCount || col < 1 || col >= kAmmeterGridCols) return;
    view_.row = row;
    view_.col = col;
    plant_.FocusSlot = kSlotAmmeterGrid;
}

void AmmeterScreen::enterKey() {
    if (!view_.open) return;
    if (view_.boxVisible) {
        apply();
        return;
    }
    view_.zeroButtonVisible = false;
    // Enter on the name column opens the box with the current name, trimmed. Every other column
    // only steps right.
    if (view_.col == 1 && plant_.FocusSlot == kSlotAmmeterGrid) {
        openBox(trimmed(plant_.ammeters[view_.row].Name));
    } else {
        stepRight();
    }
}

void AmmeterScreen::stepRight() {
    // From the last column the cursor wraps to column 1 of the next row. On the last row it stays
    // on that row.
    if (view_.col == kAmmeterGridCols - 1) {
        view_.row = std::min(view_.row + 1, kAmmeterCount);
        view_.col = 1;
    } else {
        ++view_.col;
    }
}

void AmmeterScreen::spaceKey() {
    if (!view_.open || view_.boxVisible) return;
    view_.zeroButtonVisible = true;
    // Taking focus off the grid leaves the zero button as the only way forward from the keypad.
    plant_.FocusSlot = 0;
}

bool AmmeterScreen::typeDigit(int digit) {
    if (!view_.open) return false;
    if (!view_.boxVisible) {
        // Without a box the digit acts as it does on the keypad. True is returned even when
        // digitOnGrid ignores it, e.g. 9 on column 9.
        digitOnGrid(digit);
        return true;
    }
    view_.boxText += static_cast<char>('0' + digit);
    return true;
}

bool AmmeterScreen::typeText(const std::string& text) {
    // Only the name box takes more than digits.
    if (!view_.open || !view_.boxVisible || view_.col != 1 || text.empty()) return false;
    view_.boxText += text;
    return true;
}

bool AmmeterScreen::erase() {
    if (!view_.boxVisible || view_.boxText.empty()) return false;
    std::size_t end = view_.boxText.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(view_.boxText[end]) & 0xC0) == 0x80) --end;
    view_.boxText.erase(end);
    return true;
}

void AmmeterScreen::escapeKey() {
    if (view_.boxVisible) {
        view_.boxVisible = false;
        view_.boxText.clear();
    }
    view_.zeroButtonVisible = false;
    if (view_.open) plant_.FocusSlot = kSlotAmmeterGrid;
}

void AmmeterScreen::openBox(std::string text) {
    view_.boxVisible = true;
    view_.boxText = std::move(text);
    plant_.FocusSlot = kSlotAmmeterBox;
}

void AmmeterScreen::digitOnGrid(int digit) {
    view_.zeroButtonVisible = false;
    const int n = view_.row;
    AmmeterChannel& ch = plant_.ammeters[n];
    // Kind takes any digit and is stored at once, with no box.
    if (view_.col == 8) {
        ch.Kind = digit;
        fillRow(n);
        mimic_.showDial(n);
    } else if (view_.col == 9) {
        // The overload output accepts 0 to 8. A channel left at 0 has no output to release the
        // next time.
        if (digit > 8) return;
        // The overload output the channel had is released at once; the new one is set by
        // the next overload.
        if (ch.AlarmBit >= 1 && ch.AlarmBit <= 8) {
            plant_.outputImage[kOverloadRow][ch.AlarmBit] = 0;
            if (panel_.writeOutputRow) panel_.writeOutputRow(kOverloadRow);
        }
        ch.AlarmBit = digit;
        fillRow(n);
        mimic_.showDial(n);
    } else if (view_.col >= 1 && view_.col <= 7) {
        // Columns 1 to 7 open the box with the typed digit as its first character, the name column
        // included.
        openBox(std::string(1, static_cast<char>('0' + digit)));
    }
}

void AmmeterScreen::recomputeFactor(int n) {
    AmmeterChannel& ch = plant_.ammeters[n];
    // Factor is amperes per count, e.g. FullAmp 500 over FullCount 4000 gives 0.125. A FullCount
    // of 0 or less keeps the old factor.
    if (ch.FullCount > 0) ch.Factor = static_cast<double>(ch.FullAmp) / ch.FullCount;
    // Channel 1 also supplies the slump settings: its zero, its full current and its factor.
    if (n == 1) {
        plant_.settings.SlumpSettings[1] = ch.Zero;
        plant_.settings.SlumpSettings[2] = static_cast<float>(ch.FullAmp);
        plant_.settings.SlumpFactor = ch.Factor;
    }
}

void AmmeterScreen::apply() {
    const std::string text = view_.boxText;
    // The box closes and the grid takes focus before any check, so a rejected entry is simply
    // dropped.
    view_.boxVisible = false;
    view_.boxText.clear();
    plant_.FocusSlot = kSlotAmmeterGrid;
    const int n = view_.row;
    AmmeterChannel& ch = plant_.ammeters[n];
    const double v = val(text);
    // Numeric columns store the rounded value, e.g. "12.6" gives 13. The range check in `number`
    // is made on the unrounded value.
    const int whole = static_cast<int>(std::lround(v));
    const bool number = !text.empty() && v > 0 && v < kCurrentLimit;
    switch (view_.col) {
        case 1: {
            std::string name = trimmed(text);
            if (name.empty()) name = " ";
            // A blank name is stored as a single space. A name longer than kAmmeterNameBytes in
            // code page 949 is refused and the old one stays.
            if (fitsCodePage949(name, kAmmeterNameBytes)) {
                ch.Name = name;
                mimic_.showDial(n);
            }
            break;
        }
        case 2:
            if (number) {
                ch.FullAmp = whole;
                recomputeFactor(n);
                mimic_.showDial(n);
            }
            break;
        case 3:
            // The dial division must be below full scale: with FullAmp 500, 499 is taken and 500
            // is refused.
            if (number && whole < ch.FullAmp) {
                ch.DialStep = whole;
                mimic_.showDial(n);
            }
            break;
        case 4:
            // The limit may reach 110% of full scale, e.g. 550 for FullAmp 500. The tiny tolerance
            // absorbs floating-point error in the product.
            if (number && whole <= ch.FullAmp * 1.1 + 1e-9) {
                ch.Limit = whole;
                mimic_.showDial(n);  // the dial's red mark
            }
            break;
        case 5:
            if (number && whole <= ch.FullAmp) {
                ch.DialMarker = whole;
                mimic_.showDial(n);
            }
            break;
        case 6:
            // FullCount keeps its fraction and has no upper bound; only zero and below are
            // refused.
            if (!text.empty() && v > 0) {
                ch.FullCount = static_cast<float>(v);
                recomputeFactor(n);
            }
            break;
        case 7:
            // The source must lie above 0 and below 17 before rounding.
            if (!text.empty() && v > 0 && v < 17) ch.Source = whole;
            break;
        default: break;
    }
    fillRow(n);
    // Accepted or not, the cursor moves on.
    view_.col = std::min(view_.col + 1, kAmmeterGridCols - 1);
}

void AmmeterScreen::zeroButton() {
    if (!view_.open) return;
    const int n = view_.row;
    AmmeterChannel& ch = plant_.ammeters[n];
    // A raw count of 0 leaves the zero as it is. Otherwise the factor and, for channel 1, the
    // slump zero follow the new zero at once.
    if (ch.Raw > 0) {
        ch.Zero = ch.Raw;
        recomputeFactor(n);
        refreshLive();
    }
    view_.zeroButtonVisible = false;
    plant_.FocusSlot = kSlotAmmeterGrid;
}

}  // namespace kelmar
