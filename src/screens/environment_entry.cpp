// The environment screen's entries: the timer cells by keypad or keyboard, the
// auxiliary output names and the stop-banner messages by keyboard.
#include "config/registry.h"
#include "core/format.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/environment_screen.h"
#include "screens/operator_text.h"

namespace kelmar {
namespace {

// Timer values from 0 up to but not including 1000 are accepted.
constexpr double kTimerLimit = 1000;
// Column 2 of the timer grid holds the value. Column 1 holds the row's name.
constexpr int kTimerColumn = 2;
// Row height and column widths in twips, used only to place the entry box over the value cell.
constexpr int kTimerRowHeight = 420;
const int kTimerWidths[3] = {1980, 2220, 1320};

}  // namespace

// F8 saves and closes from any focus. Shift with 0 prints, whatever has the focus.
bool EnvironmentScreen::handleKeypad(const PanelBits& panel) {
    if (!view_.open) return false;
    if (pressed(panel, keys::function(8))) {
        (void)saveAndClose();
        return true;
    }
    const int code = readNumericKey(panel);
    if (held(panel, keys::kShift) && code == 0) return print();
    if (plant_.FocusSlot == kSlotTimerBox) {
        const EntryAction action = typeIntoBox(box_, panel);
        if (action == EntryAction::Commit) {
            commitTimerBox();
        } else {
            view_.timerBox.text = box_.text();
        }
        return action != EntryAction::Ignored;
    }
    // Focus slot 0 is the option controls. A cursor key or Enter there moves to the timer grid at
    // row 1, without also moving the cursor.
    if (plant_.FocusSlot == 0) {
        // The options are the mouse's; from them a cursor key or Enter reaches the timer grid.
        const bool cursor = pressed(panel, keys::kDown) || pressed(panel, keys::kUp) || pressed(panel, keys::kRight) ||
                            pressed(panel, keys::kLeft);
        if (!cursor && code != kKeyEnter) return false;
        takeTimerGrid();
        return true;
    }
    if (plant_.FocusSlot != kSlotTimerGrid) return false;
    // Enter in the grid moves down, as the down key does. Left and right are not handled here.
    if (pressed(panel, keys::kDown) || code == kKeyEnter) {
        cursorKey(keys::kDown);
        return true;
    }
    if (pressed(panel, keys::kUp)) {
        cursorKey(keys::kUp);
        return true;
    }
    if (code >= 0 && code <= 9) return typeDigit(code);
    return false;
}

// The grid is refused while a name, message or idle-limit text is being typed. The cursor always
// restarts at row 1.
void EnvironmentScreen::takeTimerGrid() {
    if (!view_.open || view_.textBox != EnvironmentScreenView::TextBox::None) return;
    view_.timerRow = 1;
    plant_.FocusSlot = kSlotTimerGrid;
}

void EnvironmentScreen::cursorKey(PanelKey key) {
    if (!view_.open) return;
    if (plant_.FocusSlot == 0) {
        takeTimerGrid();
        return;
    }
    if (plant_.FocusSlot != kSlotTimerGrid) return;
    // The key is matched on both panel row and bit. Moves stop at rows 1 and `kTimerEntryRows`.
    if (key.row == keys::kDown.row && key.bit == keys::kDown.bit && view_.timerRow < kTimerEntryRows) ++view_.timerRow;
    if (key.row == keys::kUp.row && key.bit == keys::kUp.bit && view_.timerRow > 1) --view_.timerRow;
}

// Any text or timer box in progress is dropped without storing before the cursor moves.
void EnvironmentScreen::clickTimerCell(int row) {
    if (!view_.open || row < 1 || row > kTimerEntryRows) return;
    escapeKey();
    view_.timerRow = row;
    plant_.FocusSlot = kSlotTimerGrid;
}

bool EnvironmentScreen::typeDigit(int digit) {
    if (!view_.open) return false;
    // While a text box is open, a digit is typed into it as a character.
    if (view_.textBox != EnvironmentScreenView::TextBox::None) return typeText(std::string(1, static_cast<char>('0' + digit)));
    if (plant_.FocusSlot == kSlotTimerGrid) {
        openTimerBox(digit);
        return true;
    }
    if (plant_.FocusSlot != kSlotTimerBox) return false;
    const EntryAction action = box_.digit(digit);
    if (action == EntryAction::Commit) commitTimerBox();
    view_.timerBox.text = box_.text();
    return action != EntryAction::Ignored;
}

bool EnvironmentScreen::typePoint() {
    if (view_.textBox != EnvironmentScreenView::TextBox::None) return typeText(".");
    if (plant_.FocusSlot != kSlotTimerBox) return false;
    const bool typed = box_.point() != EntryAction::Ignored;
    view_.timerBox.text = box_.text();
    return typed;
}

bool EnvironmentScreen::erase() {
    if (view_.textBox != EnvironmentScreenView::TextBox::None) {
        if (view_.text.empty()) return false;
        std::size_t end = view_.text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(view_.text[end]) & 0xC0) == 0x80) --end;
        view_.text.erase(end);
        return true;
    }
    if (plant_.FocusSlot != kSlotTimerBox) return false;
    const bool typed = box_.erase() != EntryAction::Ignored;
    view_.timerBox.text = box_.text();
    return typed;
}

void EnvironmentScreen::enterKey() {
    if (!view_.open) return;
    if (view_.textBox != EnvironmentScreenView::TextBox::None) {
        commitText();
    } else if (plant_.FocusSlot == kSlotTimerBox) {
        commitTimerBox();
    } else if (plant_.FocusSlot == kSlotTimerGrid) {
        cursorKey(keys::kDown);
    } else if (plant_.FocusSlot == 0) {
        takeTimerGrid();
    }
}

// Discards the text entry and the timer box without storing either.
void EnvironmentScreen::escapeKey() {
    view_.textBox = EnvironmentScreenView::TextBox::None;
    view_.text.clear();
    if (box_.isOpen()) {
        box_.close();
        view_.timerBox = EntryBoxView{};
        main_.previousValue.text = kPreviousValueCaption;
        plant_.FocusSlot = kSlotTimerGrid;
    }
}

void EnvironmentScreen::openTimerBox(int digit) {
    box_.open(std::to_string(digit));
    main_.previousValue.text = view_.timers.at(view_.timerRow, kTimerColumn);
    plant_.FocusSlot = kSlotTimerBox;
    int top = 0;
    // Row r's top is r × 420 twips. For example, row 3 gives 1260, and the box top is 1245.
    for (int r = 0; r < view_.timerRow; ++r) top += kTimerRowHeight;
    view_.timerBox = EntryBoxView{true, box_.text(),
                                  RectTwips{kTimerWidths[0] + kTimerWidths[1] - 15, top - 15, kTimerWidths[2] + 15, kTimerRowHeight}};
}

// The value is written only to the grid text. A refused or empty entry leaves the cell as it was.
void EnvironmentScreen::commitTimerBox() {
    const std::string text = box_.text();
    box_.close();
    view_.timerBox = EntryBoxView{};
    main_.previousValue.text = kPreviousValueCaption;
    plant_.FocusSlot = kSlotTimerGrid;
    const double v = val(text);
    // The timer takes the value when the screen is saved.
    if (!text.empty() && v >= 0 && v < kTimerLimit) {
        // For example, 12.34 is shown as " 12.3": one decimal, right-aligned in 5 characters.
        view_.timers.at(view_.timerRow, kTimerColumn) = alignRight(formatNumber(v, "0.0"), 5);
    }
}

void EnvironmentScreen::rightClickName(int row) {
    // Only rows 2 and 3 have names that can be edited.
    if (!view_.open || (row != 2 && row != 3)) return;
    escapeKey();
    view_.timerRow = row;
    view_.textBox = EnvironmentScreenView::TextBox::Name;
    view_.text.clear();
}

void EnvironmentScreen::clickMessage(int row) {
    if (!view_.open || row < 1 || row > 8) return;
    escapeKey();
    view_.messageRow = row;
    view_.textBox = EnvironmentScreenView::TextBox::Message;
    view_.text.clear();
}

// Only the view's flag changes here.
void EnvironmentScreen::clickCloseWhenEmpty() {
    if (!view_.open) return;
    view_.closeWhenEmpty = !view_.closeWhenEmpty;
}

void EnvironmentScreen::clickIdleAmps() {
    if (!view_.open) return;
    escapeKey();
    view_.textBox = EnvironmentScreenView::TextBox::IdleAmps;
    view_.text.clear();
}

void EnvironmentScreen::clickIdleSettle() {
    if (!view_.open) return;
    escapeKey();
    view_.textBox = EnvironmentScreenView::TextBox::IdleSettle;
    view_.text.clear();
}

// Text is appended with no length check. The limits are applied on commit.
bool EnvironmentScreen::typeText(const std::string& text) {
    if (!view_.open || view_.textBox == EnvironmentScreenView::TextBox::None || text.empty()) return false;
    view_.text += text;
    return true;
}

// The text box is cleared before validation, so refused text is simply discarded.
void EnvironmentScreen::commitText() {
    const std::string text = view_.text;
    const auto box = view_.textBox;
    view_.textBox = EnvironmentScreenView::TextBox::None;
    view_.text.clear();
    if (box == EnvironmentScreenView::TextBox::IdleAmps || box == EnvironmentScreenView::TextBox::IdleSettle) {
        // Whole numbers only: the limits are stored without decimals.
        const bool digits = !text.empty() && text.size() <= 3 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        const bool amps = box == EnvironmentScreenView::TextBox::IdleAmps;
        if (!digits || val(text) >= (amps ? kIdleAmpsBelow : kIdleSettleBelow)) return;
        (amps ? view_.idleAmpsText : view_.idleSettleText) = formatNumber(val(text), "0");
    } else if (box == EnvironmentScreenView::TextBox::Name) {
        // The name is printed in a column of 20 bytes and fits the output's label.
        if (text.empty() || !fitsCodePage949(text, kAuxNameBytes)) return;
        // The name goes into the plant's settings texts at once, as well as into the grid's name
        // column.
        plant_.settings.Texts[nameText(view_.timerRow)] = text;
        view_.timers.at(view_.timerRow, 1) = text;
    } else {
        // A message the printer's code page cannot carry is refused whole.
        if (!fitsCodePage949(text, 0)) return;
        (void)saveMessage(plant_, store_, view_.messageRow, text);
        // The grid then shows whatever the plant's settings hold for that message row after the
        // save.
        view_.messages.at(view_.messageRow, 1) = plant_.settings.Messages[view_.messageRow];
    }
}

}  // namespace kelmar
