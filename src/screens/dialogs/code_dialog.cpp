/*
 * Collects digits from the keypad or the keyboard in one box, shows them plain or masked, and
 * hands them to the opener's callback on confirmation. open saves the screen to return to and the
 * callback, then takes over ScreenNo and FocusSlot; confirm and close both end in finish, which
 * puts that saved screen back in front.
 */
#include "screens/dialogs/code_dialog.h"

#include <utility>

namespace kelmar {

void CodeDialog::open(std::string caption, bool masked, int returnScreen, Confirmed confirmed) {
    text_.clear();
    returnScreen_ = returnScreen;
    confirmed_ = std::move(confirmed);
    view_ = CodeDialogView{true, std::move(caption), masked, {}};
    plant_.ScreenNo = kCodeDialogScreen;
    plant_.FocusSlot = kSlotCodeBox;
}

bool CodeDialog::handleKeypad(const PanelBits& panel) {
    if (!view_.open) return false;
    // F8 leaves the dialog as it leaves every screen, wherever the focus is.
    if (pressed(panel, keys::function(8))) {
        close();
        return true;
    }
    // Digits, Enter and erase act only while the box has the focus; with the focus on "확인" the
    // keypad is left unhandled here.
    if (plant_.FocusSlot != kSlotCodeBox) return false;
    const int code = readNumericKey(panel);
    if (code >= 0 && code <= 9) return typeChar(static_cast<char>('0' + code));
    if (code == kKeyEnter) {
        enterKey();
        return true;
    }
    // The point is reported as unhandled, since a code is digits only.
    if (code == kKeyPoint) return false;
    if (pressed(panel, keys::kErase)) return erase();
    return false;
}

bool CodeDialog::typeChar(char c) {
    if (!view_.open || plant_.FocusSlot != kSlotCodeBox || c < '0' || c > '9') return false;
    text_ += c;
    show();
    return true;
}

bool CodeDialog::erase() {
    if (!view_.open || plant_.FocusSlot != kSlotCodeBox || text_.empty()) return false;
    text_.pop_back();
    show();
    return true;
}

void CodeDialog::enterKey() {
    if (!view_.open) return;
    if (plant_.FocusSlot == kSlotCodeBox) {
        // A typed code is confirmed at once, as the operator means it; an empty box
        // only hands the focus to "확인".
        if (!text_.empty()) {
            confirm();
            return;
        }
        plant_.FocusSlot = kSlotCodeOk;
    } else if (plant_.FocusSlot == kSlotCodeOk) {
        confirm();
    }
}

void CodeDialog::focusBox() {
    if (view_.open) plant_.FocusSlot = kSlotCodeBox;
}

void CodeDialog::confirm() {
    if (!view_.open) return;
    const std::string typed = text_;
    // The text and the callback are taken before finish clears them, and the callback runs only
    // once the opener's screen is back, so anything it opens, even this dialog again, is not
    // undone afterwards.
    Confirmed confirmed = std::move(confirmed_);
    finish();
    if (confirmed) confirmed(typed);
}

void CodeDialog::close() {
    if (view_.open) finish();
}

void CodeDialog::finish() {
    view_.open = false;
    view_.shown.clear();
    text_.clear();
    confirmed_ = nullptr;
    plant_.ScreenNo = returnScreen_;
    plant_.FocusSlot = 0;
}

// Three typed digits show as "***" when masked.
void CodeDialog::show() { view_.shown = view_.masked ? std::string(text_.size(), '*') : text_; }

}  // namespace kelmar
