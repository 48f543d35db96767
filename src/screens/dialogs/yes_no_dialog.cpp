/*
 * Asks a yes/no question over another screen. open records the screen to return to and the
 * callback. Both answers go through finish, which closes the dialog once, restores that screen and
 * reports the answer.
 */
#include "screens/dialogs/yes_no_dialog.h"

#include <utility>

namespace kelmar {

void YesNoDialog::open(std::string caption, int returnScreen, Answered answered) {
    returnScreen_ = returnScreen;
    answered_ = std::move(answered);
    view_ = YesNoDialogView{true, std::move(caption)};
    plant_.ScreenNo = kYesNoDialogScreen;
    plant_.FocusSlot = 0;
}

void YesNoDialog::yes() { finish(true); }

void YesNoDialog::no() { finish(false); }

bool YesNoDialog::handleKeypad(const PanelBits& panel) {
    // The keypad is ignored unless the dialog's own screen is in front.
    if (!view_.open || plant_.ScreenNo != kYesNoDialogScreen) return false;
    if (pressed(panel, keys::function(1)) || readNumericKey(panel) == kKeyEnter) {
        yes();
        return true;
    }
    if (pressed(panel, keys::function(2))) {
        no();
        return true;
    }
    return false;
}

void YesNoDialog::finish(bool answer) {
    if (!view_.open) return;
    view_.open = false;
    // Returns to the screen given to open, with no field focused.
    plant_.ScreenNo = returnScreen_;
    plant_.FocusSlot = 0;
    // The opener may open the dialog again from its answer, so the callback is
    // taken out before it runs.
    Answered answered = std::move(answered_);
    answered_ = nullptr;
    if (answered) answered(answer);
}

}  // namespace kelmar
