/*
 * Runs the main screen's one-row hand-entry grid. Keys arrive through press, which sends them to
 * the grid's cursor or, while the entry box is open and holds the focus slot, to the box. A
 * committed box value goes through enterRoutine to one take function per cell, which checks and
 * formats it and moves the cursor on. deliver reads the whole row, checks the design code against
 * the design table and hands the row to processDelivery, then writes the outcome back into the
 * grid and the view.
 */
#include "screens/print_entry.h"

#include <algorithm>

#include "core/format.h"
#include "designs/design_store.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/key_map.h"

namespace kelmar {
namespace {

// The box's length rule: four characters, enough for a time such as 0930 or a volume such as 9.99.
constexpr int kBoxLength = 4;
// Volumes must stay below this: takeVolume refuses 10 and more, so 9.5 passes and 12 does not.
constexpr double kVolumeBelow = 10;

}  // namespace

std::string unknownDesignNotice(double code) { return "등록되지 않은 배합코드입니다 [" + formatNumber(code, "0000") + "]"; }

PrintEntry::PrintEntry(Plant& plant, MainScreenView& main, FocusRequest& focus)
    : plant_(plant), main_(main), focus_(focus) {
    // One row for the single delivery and one column per cell; every at(0, col) below relies on
    // this size.
    view_.grid.resize(1, kPrintColumns);
}

bool PrintEntry::handleKeypad(const PanelBits& panel) {
    // Cursor keys and erase are checked before the numeric key, so they win when both show on the
    // panel; any other numeric code returns false and is left to other handlers.
    if (pressed(panel, keys::kRight)) return press(EntryKey::Right);
    if (pressed(panel, keys::kLeft)) return press(EntryKey::Left);
    if (pressed(panel, keys::kErase)) return press(EntryKey::Erase);
    const int code = readNumericKey(panel);
    if (code >= 0 && code <= 9) return press(EntryKey::Digit, code);
    if (code == kKeyPoint) return press(EntryKey::Point);
    if (code == kKeyEnter) return press(EntryKey::Enter);
    return false;
}

bool PrintEntry::press(EntryKey key, int digit) {
    // Keys count only on the main screen, and the box gets them only while it is open and holds
    // the focus slot.
    if (plant_.ScreenNo != 1) return false;
    if (plant_.FocusSlot == kSlotPrintBox && box_.isOpen()) return boxKey(key, digit);
    if (plant_.FocusSlot == kSlotPrintGrid) return gridKey(key, digit);
    return false;
}

bool PrintEntry::gridKey(EntryKey key, int digit) {
    int& col = view_.cursorCol;
    switch (key) {
        case EntryKey::Right:
            // The name comes from the design table, so the cursor steps over it.
            col = col == kPrintCodeCol ? kPrintVolumeCol : std::min(col + 1, kPrintTimeCol);
            return true;
        case EntryKey::Left:
            // Left mirrors Right and jumps back over the name to the code. From the name cell,
            // which a click can reach, Right goes to the volume and Left to the code.
            col = col == kPrintVolumeCol ? kPrintCodeCol : std::max(col - 1, kPrintCodeCol);
            return true;
        case EntryKey::Enter:
            // Enter moves as Right does, except on the time cell, the last one, where it leaves
            // the grid: FocusSlot becomes 0 and the save button is asked for the focus.
            if (col == kPrintCodeCol) {
                col = kPrintVolumeCol;
            } else if (col == kPrintTimeCol) {
                plant_.FocusSlot = 0;
                focus_.request(FocusTarget::SavePrintButton);
            } else {
                ++col;
            }
            return true;
        // A digit opens the box over the cursor cell with that digit already typed; the cell is
        // not written until the box commits.
        case EntryKey::Digit: openBox(digit); return true;
        case EntryKey::Down:
        case EntryKey::Up:
        case EntryKey::Erase:
        case EntryKey::Point: return false;
    }
    return false;
}

bool PrintEntry::boxKey(EntryKey key, int digit) {
    // The cursor stays where the value goes while the box is open.
    const std::optional<EntryAction> typed = box_.gridKey(key, digit);
    if (!typed) return false;
    const EntryAction action = *typed;
    // The view is refreshed for every key the box takes, so the typed text shows at once.
    show();
    if (action == EntryAction::Commit) {
        enterRoutine();
        return true;
    }
    return action == EntryAction::Typed;
}

bool PrintEntry::clickCell(int col) {
    // Columns outside 0..4 are ignored rather than clamped.
    if (plant_.ScreenNo != 1 || col < 0 || col >= kPrintColumns) return false;
    focusGrid(col);
    return true;
}

void PrintEntry::focusGrid(int col) {
    // An open box is closed without running enterRoutine, so its typed text is dropped.
    if (box_.isOpen()) closeBox();
    view_.cursorCol = std::clamp(col, 0, kPrintColumns - 1);
    plant_.FocusSlot = kSlotPrintGrid;
}

void PrintEntry::openBox(int digit) {
    // Only the volume takes a point; the other cells are whole numbers.
    box_ = NumericEntry(EntryRules{view_.cursorCol == kPrintVolumeCol, kBoxLength, false});
    box_.open(std::string(1, static_cast<char>('0' + digit)));
    // The previous-value label shows what the cell held before; closeBox puts its caption back.
    main_.previousValue.text = view_.grid.at(0, view_.cursorCol);
    plant_.FocusSlot = kSlotPrintBox;
    show();
}

void PrintEntry::closeBox() {
    box_.close();
    main_.previousValue.text = kPreviousValueCaption;
    // The slot goes back to the grid only if the box still had it, so a focus that has moved
    // elsewhere is left alone.
    if (plant_.FocusSlot == kSlotPrintBox) plant_.FocusSlot = kSlotPrintGrid;
    show();
}

void PrintEntry::show() {
    view_.boxVisible = box_.isOpen();
    view_.boxText = box_.text();
}

void PrintEntry::connectDelivery(const ScanTime& time, MimicView& mimic) {
    // Kept as pointers because both are set after construction; deliver refuses while either is
    // null.
    time_ = &time;
    mimic_ = &mimic;
}

bool PrintEntry::deliver(DeliveryMode mode) {
    if (plant_.ScreenNo != 1 || time_ == nullptr || mimic_ == nullptr) return false;
    // Text still in the box is dropped, not committed: only values already taken through Enter are
    // delivered.
    if (box_.isOpen()) closeBox();
    const GridView& grid = view_.grid;
    const double code = val(grid.at(0, kPrintCodeCol));
    const double volume = val(grid.at(0, kPrintVolumeCol));
    if (code <= 0 || volume <= 0) return false;
    std::string& time = view_.grid.at(0, kPrintTimeCol);
    // An empty or zero start time takes the clock's current time.
    if (val(time) == 0) time = formatDate(time_->now, "hhmm");

    // findDesignRow returns a 1-based row, so a result below 1 means the code is not in the design
    // table.
    if (findDesignRow(plant_, code) < 1) {
        // Nothing would be stored or printed: the operator must hear why.
        view_.grid.at(0, kPrintNameCol).clear();
        view_.notice = unknownDesignNotice(code);
        focusGrid(kPrintCodeCol);
        focus_.request(FocusTarget::PrintGrid);
        return false;
    }
    view_.notice.clear();
    const DeliveryEntry entry{code, grid.at(0, kPrintNameCol), volume, val(grid.at(0, kPrintNumberCol)), time};
    const DeliveryResult result = processDelivery(plant_, *time_, *mimic_, entry, mode, carriedSeconds_);
    if (result.processed) {
        // The time cell gets the next start time, so a following delivery starts after this one.
        time = result.nextStartTime;
        main_.labels["lblBNo"].text = formatNumber(plant_.BatchNo, "0");
        // For example, batches 12 to 14 that are saved and printed read "[수동입력] B.NO 12~14 저장/출력";
        // a single batch drops the "~" range.
        std::string shown = std::string(kHandEnteredCaption) + " B.NO " + formatNumber(result.firstBatchNo, "0");
        if (result.lastBatchNo != result.firstBatchNo) shown += "~" + formatNumber(result.lastBatchNo, "0");
        shown += mode == DeliveryMode::SaveAndPrint ? " 저장/출력" : " 출력";
        if (result.failedWrites > 0) shown += " (저장 실패 " + formatNumber(result.failedWrites, "0") + ")";
        view_.lastDelivery = shown;
    }
    // Whether or not the delivery was processed, the cursor returns to the design code for the
    // next entry.
    focusGrid(kPrintCodeCol);
    focus_.request(FocusTarget::PrintGrid);
    return result.processed;
}

bool PrintEntry::enterRoutine() {
    if (!box_.isOpen()) return false;
    // Copied before closeBox, which closes the box this text comes from.
    const std::string text = box_.text();
    closeBox();
    switch (view_.cursorCol) {
        case kPrintCodeCol: return takeCode(text);
        case kPrintVolumeCol: return takeVolume(text);
        case kPrintNumberCol: return takeNumber(text);
        case kPrintTimeCol: return takeTime(text);
        default: return false;  // the name is filled from the design table only
    }
}

bool PrintEntry::takeCode(const std::string& text) {
    const double code = val(text);
    // Written back four digits wide even when the code turns out to be unknown, so 12 becomes
    // "0012".
    view_.grid.at(0, kPrintCodeCol) = formatNumber(code, "0000");
    const int row = findDesignRow(plant_, code);
    if (row > 0) {
        // Design rows are 1-based and the table is 0-based.
        view_.grid.at(0, kPrintNameCol) = plant_.designTable[static_cast<std::size_t>(row - 1)].Na;
        view_.notice.clear();
    } else {
        // An earlier design's name must not stand beside a code that has none.
        view_.grid.at(0, kPrintNameCol).clear();
        view_.notice = unknownDesignNotice(code);
    }
    view_.cursorCol = kPrintVolumeCol;
    return true;
}

bool PrintEntry::takeVolume(const std::string& text) {
    const double volume = val(text);
    // Outside (0, 10) the cell keeps its old value and the cursor stays. For example, 0 and 12 are
    // refused, and 2.5 becomes "2.50".
    if (volume <= 0 || volume >= kVolumeBelow) return false;
    view_.grid.at(0, kPrintVolumeCol) = formatNumber(volume, "0.00");
    view_.cursorCol = kPrintNumberCol;
    return true;
}

bool PrintEntry::takeNumber(const std::string& text) {
    // The number is not checked; it is only padded to four digits.
    view_.grid.at(0, kPrintNumberCol) = formatNumber(val(text), "0000");
    view_.cursorCol = kPrintTimeCol;
    return true;
}

bool PrintEntry::takeTime(const std::string& text) {
    const std::string hhmm = formatNumber(val(text), "0000");
    // For example, 930 pads to "0930" and passes as 9 h 30 min, while 2460 and 1275 are refused
    // and the cell keeps its old time.
    if (hhmm.size() != 4 || val(hhmm.substr(0, 2)) >= 24 || val(hhmm.substr(2, 2)) >= 60) return false;
    view_.grid.at(0, kPrintTimeCol) = hhmm;
    plant_.FocusSlot = 0;
    focus_.request(FocusTarget::SavePrintButton);
    return true;
}

}  // namespace kelmar
