#pragma once
// The entry box that every screen lays over a grid cell to type a number into,
// and the keypad's numeric keys. A digit typed while a grid has the focus opens
// the box with that digit; further digits and the point are appended, key 3.7
// takes the last character back, and Enter or the box's own commit length hands
// the text to the screen's Enter routine. The box never judges the value: the
// Enter routine of the field accepts or refuses it.
#include <optional>
#include <string>
#include <string_view>

#include "core/plant.h"

namespace kelmar {

/// Codes of the numeric key reader: digits are 0..9.
inline constexpr int kKeyPoint = 10;
inline constexpr int kKeyEnter = 11;
inline constexpr int kKeyNone = 12;

/// True when key row.bit (rows 1..5, bits 1..8) is pressed in this scan: set now
/// and clear at the previous scan, so a held key acts once. Used by every keypad handler.
bool keyPressed(const PanelBits& panel, int row, int bit);

/// True while key row.bit is held down (shift key 3.8 and the like).
bool keyHeld(const PanelBits& panel, int row, int bit);

/// The numeric key reader: the first pressed of keys 2.1, 2.2, 2.3, 2.4, 2.5,
/// 2.6, 2.7, 2.8, 1.5, 1.6, 1.7, 1.8 as digits 7, 4, 1, 0, 8, the point (10),
/// 2, 5, 9, 6, 3 and Enter (11); kKeyNone when none is pressed. Called by the
/// keypad handlers of every screen that takes numbers.
int readNumericKey(const PanelBits& panel);

/// How a box takes its text.
struct EntryRules {
    bool decimals = true;   // the point is taken, once
    int commitLength = 0;   // the box commits by itself when its text reaches this many characters (0: never)
    // The percentage boxes: a digit after a single digit brings the point with it
    // ("1", "12.") and a digit after the point commits at once ("12.3"), so a
    // moisture or grading value is typed as three digits.
    bool pointAfterTwoDigits = false;
};

/// What a key did to the box.
/// The keys an entry grid reacts to: the cursor keys, erase, point, Enter and a digit.
enum class EntryKey { Right, Left, Down, Up, Erase, Point, Enter, Digit };

enum class EntryAction {
    Ignored,  // nothing changed (box closed, point refused, nothing to erase)
    Typed,    // the text changed
    Commit,   // the text is complete: the caller runs the field's Enter routine
};

class NumericEntry {
public:
    explicit NumericEntry(EntryRules rules = {}) : rules_(rules) {}

    /// Opens the box with `text`: the digit that was typed on the grid, or
    /// empty. Called by the grid's key handler and by a keyboard digit.
    void open(std::string_view text);
    /// Hides the box and forgets its text; called after the Enter routine and
    /// when the focus leaves the box.
    void close();
    bool isOpen() const { return open_; }
    const std::string& text() const { return text_; }
    const EntryRules& rules() const { return rules_; }

    /// A digit 0..9 typed into the open box.
    EntryAction digit(int d);
    /// The decimal point: taken only when the field takes decimals and the text has none yet.
    EntryAction point();
    /// Key 3.7 or Backspace: removes the last character; an empty box stays empty.
    EntryAction erase();
    /// Enter: always commits an open box, empty or not (the Enter routine refuses an empty text).
    EntryAction enter();
    /// A code of the numeric key reader (digits, point, Enter); anything else is ignored.
    EntryAction key(int code);
    /// A grid key typed into the open box: digit, point, erase or Enter; empty for a cursor
    /// key, which every grid leaves alone while a value is being typed.
    std::optional<EntryAction> gridKey(EntryKey key, int digit);

private:
    EntryAction afterAppend();

    EntryRules rules_;
    bool open_ = false;
    std::string text_;
};

}  // namespace kelmar
