/*
 * Runs a two-box number range entry. open resets both entry boxes and the view, then gives the
 * focus to the first box. Keypad and keyboard input goes to whichever box focusedBox finds, and
 * show copies the box texts into the view after each change. OK and Cancel both end in finish,
 * which closes the boxes, brings back the reports screen and calls the stored callback once. The
 * focus is kept in the shared plant fields ScreenNo and FocusSlot.
 */
#include "screens/dialogs/range_dialog.h"

#include <utility>

#include "core/format.h"

namespace kelmar {
namespace {

constexpr double kPointLimit = 10000;
// Ten blanks, the same length as a valid answer made of two five-digit fields.
const std::string kNoAnswer(10, ' ');

}  // namespace

std::string rangeAnswer(const std::string& from, const std::string& to) {
    // Point numbers are whole: a typed fraction is rounded first, so 9999.6 is
    // refused as the 10000 it would be read back as.
    const double a = roundWith(val(from), "0");
    const double b = roundWith(val(to), "0");
    // If either number is negative or 10000 or more, the whole range is refused: from 12 and to
    // 10000 gives the ten blanks.
    if (a < 0 || b < 0 || a >= kPointLimit || b >= kPointLimit) return kNoAnswer;
    // Each number is zero-padded to five digits, so from 12 and to 345 give "0001200345".
    return formatNumber(a, "00000") + formatNumber(b, "00000");
}

void RangeDialog::open(Answered answered, std::string caption) {
    answered_ = std::move(answered);
    from_.open("");
    to_.open("");
    view_ = RangeDialogView{};
    view_.caption = std::move(caption);
    view_.open = true;
    plant_.ScreenNo = kRangeDialogScreen;
    plant_.FocusSlot = kSlotRangeFrom;
}

NumericEntry* RangeDialog::focusedBox() {
    // A box has the focus only while the dialog is open and the plant shows the box screen. On the
    // button screen this gives null, so typing is ignored there.
    if (!view_.open || plant_.ScreenNo != kRangeDialogScreen) return nullptr;
    if (plant_.FocusSlot == kSlotRangeFrom) return &from_;
    if (plant_.FocusSlot == kSlotRangeTo) return &to_;
    return nullptr;
}

int RangeDialog::focusedBoxSlot() const {
    if (!view_.open || plant_.ScreenNo != kRangeDialogScreen) return 0;
    return plant_.FocusSlot == kSlotRangeFrom || plant_.FocusSlot == kSlotRangeTo ? plant_.FocusSlot : 0;
}

bool RangeDialog::handleKeypad(const PanelBits& panel) {
    if (!view_.open) return false;
    if (pressed(panel, keys::function(1))) {
        ok();
        return true;
    }
    if (pressed(panel, keys::function(2))) {
        cancel();
        return true;
    }
    NumericEntry* box = focusedBox();
    if (box == nullptr) return false;
    const EntryAction action = typeIntoBox(*box, panel);
    // Commit moves the focus on instead of changing text. Any other action refreshes the view, and
    // only an action that typed counts as handled.
    if (action == EntryAction::Commit) {
        enterKey();
        return true;
    }
    show();
    return action == EntryAction::Typed;
}

bool RangeDialog::typeDigit(int digit) {
    NumericEntry* box = focusedBox();
    const bool typed = box != nullptr && box->digit(digit) != EntryAction::Ignored;
    show();
    return typed;
}

bool RangeDialog::typePoint() {
    NumericEntry* box = focusedBox();
    const bool typed = box != nullptr && box->point() != EntryAction::Ignored;
    show();
    return typed;
}

bool RangeDialog::erase() {
    NumericEntry* box = focusedBox();
    const bool typed = box != nullptr && box->erase() != EntryAction::Ignored;
    show();
    return typed;
}

void RangeDialog::enterKey() {
    if (!view_.open) return;
    if (plant_.ScreenNo == kRangeDialogScreen && plant_.FocusSlot == kSlotRangeFrom) {
        focusTo();
    } else if (plant_.ScreenNo == kRangeDialogScreen && plant_.FocusSlot == kSlotRangeTo) {
        focusButton();
    }
}

void RangeDialog::focusFrom() {
    if (!view_.open) return;
    plant_.ScreenNo = kRangeDialogScreen;
    plant_.FocusSlot = kSlotRangeFrom;
}

void RangeDialog::focusTo() {
    if (!view_.open) return;
    plant_.ScreenNo = kRangeDialogScreen;
    plant_.FocusSlot = kSlotRangeTo;
}

void RangeDialog::focusButton() {
    if (!view_.open) return;
    plant_.ScreenNo = kRangeDialogButtonScreen;
    plant_.FocusSlot = 0;
}

void RangeDialog::ok() {
    if (view_.open) finish(rangeAnswer(from_.text(), to_.text()));
}

void RangeDialog::cancel() {
    if (view_.open) finish(kNoAnswer);
}

void RangeDialog::show() {
    view_.fromText = from_.text();
    view_.toText = to_.text();
}

void RangeDialog::finish(const std::string& answer) {
    view_.open = false;
    from_.close();
    to_.close();
    show();
    plant_.ScreenNo = kReportsScreen;
    plant_.FocusSlot = 0;
    // The callback is moved out and cleared before it runs, so an opener that reopens the dialog
    // from its answer keeps the new callback.
    Answered answered = std::move(answered_);
    answered_ = nullptr;
    if (answered) answered(answer);
}

}  // namespace kelmar
