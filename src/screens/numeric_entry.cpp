/*
 * Implements the keypad's press tests, the numeric key reader and the entry box's editing. Keys
 * come from PanelBits as this scan and the previous one, and the reader walks a fixed table to
 * report the first fresh press. The box keeps only an open flag and its text. digit, point, erase
 * and enter each edit the text and return an EntryAction, and afterAppend decides whether an
 * append completes the text. key and gridKey route reader codes and grid keys onto those same four
 * edits.
 */
#include "screens/numeric_entry.h"

#include <array>

namespace kelmar {
namespace {

struct NumericKey {
    int row;
    int bit;
    int code;
};

// The order in which the reader tests the keys; the first pressed one wins.
constexpr std::array<NumericKey, 12> kNumericKeys{{
    {2, 1, 7}, {2, 2, 4}, {2, 3, 1}, {2, 4, 0}, {2, 5, 8}, {2, 6, kKeyPoint},
    {2, 7, 2}, {2, 8, 5}, {1, 5, 9}, {1, 6, 6}, {1, 7, 3}, {1, 8, kKeyEnter},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool keyPressed(const PanelBits& panel, int row, int bit) {
    return panel.Key[row][bit] != 0 && panel.KeyPrev[row][bit] == 0;
}

bool keyHeld(const PanelBits& panel, int row, int bit) { return panel.Key[row][bit] != 0; }

int readNumericKey(const PanelBits& panel) {
    for (const NumericKey& k : kNumericKeys) {
        if (keyPressed(panel, k.row, k.bit)) return k.code;
    }
    return kKeyNone;
}

void NumericEntry::open(std::string_view text) {
    open_ = true;
    text_ = std::string(text);
}

void NumericEntry::close() {
    open_ = false;
    text_.clear();
}

EntryAction NumericEntry::afterAppend() {
    // A commitLength of 0 never commits. With 4, appending the fourth character, as in "12.3",
    // returns Commit.
    const bool full = rules_.commitLength > 0 && static_cast<int>(text_.size()) >= rules_.commitLength;
    return full ? EntryAction::Commit : EntryAction::Typed;
}

EntryAction NumericEntry::digit(int d) {
    if (!open_ || d < 0 || d > 9) return EntryAction::Ignored;
    const char c = static_cast<char>('0' + d);
    if (rules_.pointAfterTwoDigits) {
        // Once a point stands, the next digit always commits, whatever the commit length.
        if (text_.find('.') != std::string::npos) {
            text_ += c;
            return EntryAction::Commit;
        }
        // Only a lone digit takes the point along: "1" plus 2 gives "12.". That text then still
        // passes through afterAppend, so a commit length of 3 would commit it.
        if (text_.size() == 1 && isDigit(text_[0])) {
            text_ += c;
            text_ += '.';
            return afterAppend();
        }
    }
    text_ += c;
    return afterAppend();
}

EntryAction NumericEntry::point() {
    if (!open_ || !rules_.decimals || text_.find('.') != std::string::npos) return EntryAction::Ignored;
    text_ += '.';
    return afterAppend();
}

EntryAction NumericEntry::erase() {
    // Erasing never commits, even when the shorter text is at the commit length.
    if (!open_ || text_.empty()) return EntryAction::Ignored;
    text_.pop_back();
    return EntryAction::Typed;
}

EntryAction NumericEntry::enter() { return open_ ? EntryAction::Commit : EntryAction::Ignored; }

EntryAction NumericEntry::key(int code) {
    if (code >= 0 && code <= 9) return digit(code);
    if (code == kKeyPoint) return point();
    if (code == kKeyEnter) return enter();
    return EntryAction::Ignored;
}

std::optional<EntryAction> NumericEntry::gridKey(EntryKey key, int digit) {
    switch (key) {
        // this-> is needed because the parameter named digit hides the member function.
        case EntryKey::Digit: return this->digit(digit);
        case EntryKey::Point: return point();
        case EntryKey::Erase: return erase();
        case EntryKey::Enter: return enter();
        case EntryKey::Right:
        case EntryKey::Left:
        case EntryKey::Down:
        case EntryKey::Up: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kelmar
