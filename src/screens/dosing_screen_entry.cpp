// The dosing screen's entry: cursor moves, the entry box over a cell, the checks
// of each row, apply-to-all and the weight steps.
#include <algorithm>

#include "core/format.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dosing_screen.h"

namespace kelmar {
namespace {

// A bin weight is accepted only up to this share of its scale's FuSc; with FuSc 500 the limit is
// 400.
constexpr double kWeightShare = 0.8;
// A tolerance so that a value typed exactly at the limit is not refused by floating-point rounding
// of 0.8 × FuSc.
constexpr double kSlack = 1e-6;

// Rows 4..9 hold times and ranges: one decimal and below 10, not a weight. Rows 1..3 are weights
// checked against the scale.
bool jogOrRangeRow(int row) { return row >= 4 && row <= 9; }

}  // namespace

// F8 closes from any focus. The close's status is dropped here because close() has already logged
// any failure.
bool DosingScreen::handleKeypad(const PanelBits& panel) {
    if (!view_.open) return false;
    if (pressed(panel, keys::function(8))) {
        (void)close();
        return true;
    }
    // The focus slot routes the key. The two box slots pass the panel to the entry box. The result
    // tells whether the box used the key.
    const int slot = plant_.FocusSlot;
    if (slot == kSlotBinBox || slot == kSlotScaleBox) {
        const EntryAction action = typeIntoBox(box_, panel);
        boxAction(action);
        return action != EntryAction::Ignored;
    }
    if (slot != kSlotBinGrid && slot != kSlotScaleGrid) return false;
    // Only the first cursor key found is acted on, checked in the order right, left, down, up.
    for (PanelKey k : {keys::kRight, keys::kLeft, keys::kDown, keys::kUp}) {
        if (pressed(panel, k)) {
            cursorKey(k);
            return true;
        }
    }
    // Enter on a grid skips to the next cell as a commit would, leaving the value as it was.
    const int code = readNumericKey(panel);
    if (code == kKeyEnter) {
        enterKey();
        return true;
    }
    if (code >= 0 && code <= 9) return typeDigit(code);
    return false;
}

// On a grid, the digit opens the box with that digit as its first character. The result is true
// only if the box really opened; an empty cell or a cursor outside the materials leaves it closed.
bool DosingScreen::typeDigit(int digit) {
    if (!view_.open) return false;
    switch (plant_.FocusSlot) {
        case kSlotBinGrid: openBinBox(digit); break;
        case kSlotScaleGrid: openScaleBox(digit); break;
        case kSlotBinBox:
        case kSlotScaleBox: boxAction(box_.digit(digit)); return true;
        default: return false;
    }
    return box_.isOpen();
}

bool DosingScreen::typePoint() {
    if (!box_.isOpen()) return false;
    const EntryAction action = box_.point();
    boxAction(action);
    return action != EntryAction::Ignored;
}

bool DosingScreen::erase() {
    if (!box_.isOpen()) return false;
    const EntryAction action = box_.erase();
    boxAction(action);
    return action != EntryAction::Ignored;
}

// Enter on a grid moves the cursor exactly as a commit does, so the operator can step past a cell.
void DosingScreen::enterKey() {
    if (!view_.open) return;
    switch (plant_.FocusSlot) {
        case kSlotBinBox:
        case kSlotScaleBox: boxAction(box_.enter()); break;
        case kSlotBinGrid: afterBinCommit(); break;
        case kSlotScaleGrid: afterScaleCommit(); break;
        default: break;
    }
}

// The cursor does not move while a box is open. Right at the last column wraps to column 1 of the
// next row. For example, with 5 materials, (3,5) → (4,1). Left at column 1 wraps back. With no
// materials, `last` is still 1.
void DosingScreen::cursorKey(PanelKey key) {
    if (!view_.open || box_.isOpen()) return;
    const int right = keys::kRight.bit, left = keys::kLeft.bit, down = keys::kDown.bit, up = keys::kUp.bit;
    if (plant_.FocusSlot == kSlotBinGrid) {
        const int last = std::max(1, materialCount());
        int& r = view_.binRow;
        int& c = view_.binCol;
        if (key.bit == right) {
            if (c < last) {
                ++c;
            } else if (r < kBinLastCursorRow) {
                ++r;
                c = 1;
            }
        } else if (key.bit == left) {
            if (c > 1) {
                --c;
            } else if (r > 1) {
                --r;
                c = last;
            }
        } else if (key.bit == down) {
            // The bin cursor never goes below row 7. Down from there moves the focus to the scale
            // grid's first editable row.
            if (r < kBinLastCursorRow) {
                ++r;
            } else {
                // From the last row down into the scale grid.
                plant_.FocusSlot = kSlotScaleGrid;
                view_.scaleRow = 2;
                view_.scaleCol = 1;
            }
        } else if (key.bit == up && r > 1) {
            --r;
        }
    } else if (plant_.FocusSlot == kSlotScaleGrid) {
        const int last = std::max(1, plant_.ScaleCount);
        int& r = view_.scaleRow;
        int& c = view_.scaleCol;
        if (key.bit == right) {
            if (c < last) {
                ++c;
            } else if (r < kScaleGridRows) {
                ++r;
                c = 1;
            }
        } else if (key.bit == left) {
            if (c > 1) {
                --c;
            } else if (r > 2) {
                --r;
                c = last;
            }
        } else if (key.bit == down && r < kScaleGridRows) {
            ++r;
        } else if (key.bit == up) {
            if (r > 2) {
                --r;
            } else {
                plant_.FocusSlot = kSlotBinGrid;
                view_.binRow = kBinLastCursorRow;
                view_.binCol = 1;
            }
        }
    }
    placeBoxes();
}

// Any open box is dropped without storing, even when the click lands on a cell that takes no
// cursor.
void DosingScreen::clickBinCell(int row, int col) {
    if (!view_.open) return;
    leaveBox();
    // Cells beyond the materials and the hidden rows take no cursor.
    if (row < 1 || row > kBinLastCursorRow || col < 1 || col > materialCount()) return;
    view_.binRow = row;
    view_.binCol = col;
    plant_.FocusSlot = kSlotBinGrid;
    placeBoxes();
}

void DosingScreen::clickScaleCell(int row, int col) {
    if (!view_.open) return;
    leaveBox();
    if (row < 2 || row > kScaleGridRows || col < 1 || col > plant_.ScaleCount) return;
    view_.scaleRow = row;
    view_.scaleCol = col;
    plant_.FocusSlot = kSlotScaleGrid;
    placeBoxes();
}

// Focus returns to the grid the box belonged to. The previous-value caption is restored.
void DosingScreen::leaveBox() {
    if (!box_.isOpen()) return;
    box_.close();
    main_.previousValue.text = kPreviousValueCaption;
    plant_.FocusSlot = plant_.FocusSlot == kSlotScaleBox ? kSlotScaleGrid : kSlotBinGrid;
    placeBoxes();
}

// The cell's shown text is checked, so only a cell that shows something opens a box. The old text
// goes to the main screen's previous value.
void DosingScreen::openBinBox(int digit) {
    const int r = view_.binRow, c = view_.binCol;
    if (c < 1 || c > materialCount() || r < 1 || r > kBinLastCursorRow) return;
    const std::string& old = view_.binGrid.at(r, c);
    if (old.find_first_not_of(' ') == std::string::npos) return;  // an empty cell opens nothing
    // Weight rows allow a point only when the bin's scale shows decimals (Pnt > 0).
    const bool decimals = scaleOfBin(binOfSlot(c)).Pnt > 0;
    std::string text = std::to_string(digit);
    if (jogOrRangeRow(r)) {
        // A jog time or range is one digit, the point and one decimal: the point comes by itself.
        box_ = NumericEntry(EntryRules{true, 3, false});
        // Typing 3 on a jog or range row opens the box with "3.". The operator then types only the
        // decimal.
        text += '.';
    } else {
        box_ = NumericEntry(EntryRules{decimals, decimals ? 5 : 4, false});
    }
    box_.open(text);
    main_.previousValue.text = old;
    plant_.FocusSlot = kSlotBinBox;
    placeBoxes();
}

// Every scale row opens with the same rules. The row's own check is applied on commit, through its
// ScaleRowSpec.
void DosingScreen::openScaleBox(int digit) {
    const int r = view_.scaleRow, c = view_.scaleCol;
    if (c < 1 || c > plant_.ScaleCount || r < 2 || r > kScaleGridRows) return;
    box_ = NumericEntry(EntryRules{true, 0, false});
    box_.open(std::to_string(digit));
    main_.previousValue.text = view_.scaleGrid.at(r, c);
    plant_.FocusSlot = kSlotScaleBox;
    placeBoxes();
}

// A commit goes to whichever box has the focus. Any other action only redraws the box text.
void DosingScreen::boxAction(EntryAction action) {
    if (action == EntryAction::Commit) {
        if (plant_.FocusSlot == kSlotBinBox) {
            commitBinBox();
        } else {
            commitScaleBox();
        }
        return;
    }
    placeBoxes();
}

// The box is closed and the focus returned before the check. A refused value therefore just leaves
// the cell unchanged while the cursor still advances.
void DosingScreen::commitBinBox() {
    const std::string text = box_.text();
    box_.close();
    main_.previousValue.text = kPreviousValueCaption;
    plant_.FocusSlot = kSlotBinGrid;
    const int r = view_.binRow;
    const int bin = binOfSlot(view_.binCol);
    const double v = val(text);
    bool accepted = false;
    double stored = 0;
    // An empty box stores nothing; without this check, val would read the empty text.
    if (text.empty()) {
        accepted = false;
    } else if (jogOrRangeRow(r)) {
        // For example, 2.34 is accepted and stored as 2.3. Zero, negatives and 10 or more are
        // refused.
        accepted = v > 0 && v < 10;
        stored = roundWith(v, "0.0");
    } else {
        const ScaleRecord& scale = scaleOfBin(bin);
        // With FuSc 200, 160 is accepted and 160.5 is refused. The value is rounded to the scale's
        // weight pattern.
        accepted = v > 0 && v <= kWeightShare * scale.FuSc + kSlack;
        stored = roundWith(v, weightPattern(scale.Pnt));
    }
    if (accepted) {
        // The value goes into the plant table of the `DosingSteps` row now shown, so the sequences
        // use it from their next scan.
        binGridValue(plant_, stepRow_, r, bin) = static_cast<float>(stored);
        view_.binGrid.at(r, view_.binCol) = binCell(r, view_.binCol, stepRow_);
    }
    afterBinCommit();
}

void DosingScreen::commitScaleBox() {
    const std::string text = box_.text();
    box_.close();
    main_.previousValue.text = kPreviousValueCaption;
    plant_.FocusSlot = kSlotScaleGrid;
    const int r = view_.scaleRow, c = view_.scaleCol;
    ScaleRecord& scale = plant_.scales[c];
    const ScaleRowSpec& rowDef = scaleRowSpecs()[static_cast<std::size_t>(r - 1)];
    const double v = val(text);
    // Only a row with a field whose `accepts` check passes is stored. It is rounded to tenths or
    // to the scale's weight pattern, as the row's spec says.
    if (!text.empty() && rowDef.field && rowDef.accepts(v, scale)) {
        scale.*rowDef.field = static_cast<float>(roundWith(v, rowDef.wholeTenths ? "0.0" : weightPattern(scale.Pnt)));
        view_.scaleGrid.at(r, c) = scaleCell(r, c);
    }
    afterScaleCommit();
}

// Advances one column. At the last material it goes to column 1 of the next row, up to row 7. At
// (7, last) the cursor stays.
void DosingScreen::afterBinCommit() {
    if (view_.binCol < materialCount()) {
        ++view_.binCol;
    } else if (view_.binRow <= 6) {
        ++view_.binRow;
        view_.binCol = 1;
    }
    placeBoxes();
}

// The same walk on the scale grid, up to row 9 and the last scale.
void DosingScreen::afterScaleCommit() {
    if (view_.scaleCol < plant_.ScaleCount) {
        ++view_.scaleCol;
    } else if (view_.scaleRow <= 8) {
        ++view_.scaleRow;
        view_.scaleCol = 1;
    }
    placeBoxes();
}

// Both boxes are cleared each time, so at most the box that has the focus is shown.
void DosingScreen::placeBoxes() {
    view_.binFocused = plant_.FocusSlot != kSlotScaleGrid && plant_.FocusSlot != kSlotScaleBox;
    view_.binBox = EntryBoxView{};
    view_.scaleBox = EntryBoxView{};
    if (!box_.isOpen()) return;
    // The box covers the cell and its border: 15 twips up and left, 15 wider.
    const bool bin = plant_.FocusSlot == kSlotBinBox;
    const GridLayout& layout = bin ? view_.binLayout : view_.scaleLayout;
    const int r = bin ? view_.binRow : view_.scaleRow;
    const int c = bin ? view_.binCol : view_.scaleCol;
    EntryBoxView& box = bin ? view_.binBox : view_.scaleBox;
    box.visible = true;
    box.text = box_.text();
    // The rect starts 15 twips left of and above the cell and is 15 wider, so the box covers the
    // cell's border.
    box.rect = RectTwips{layout.cellLeft(c) - 15, layout.cellTop(r) - 15,
                         layout.colWidths[static_cast<std::size_t>(c)] + 15,
                         layout.rowHeights[static_cast<std::size_t>(r)]};
}

// Step buttons 1..5 map to `DosingSteps` rows 2..6. An open box is dropped, and the grid is
// refilled from the new row with the cursor at (1,1).
void DosingScreen::selectStep(int n) {
    if (!view_.open || !view_.stepButtonsVisible || n < 1 || n > kDosingRows - 1) return;
    leaveBox();
    view_.selectedStep = n;
    stepRow_ = n + 1;
    view_.binRow = 1;
    view_.binCol = 1;
    fillBinGrid();
    plant_.FocusSlot = kSlotBinGrid;
}

// The shown texts of rows 1..5 are spread to every `DosingSteps` row, the same-for-all row
// included. The range rows 6 and 7 are per bin and are not copied. The value spread is the rounded
// text the cell shows.
void DosingScreen::applyToAll() {
    if (!view_.open || !view_.applyAllVisible) return;
    leaveBox();
    for (int c = 1; c <= materialCount(); ++c) {
        const int bin = binOfSlot(c);
        for (int r = 1; r <= 5; ++r) {
            // An empty or zero cell is not a value to spread.
            const double v = val(view_.binGrid.at(r, c));
            if (v <= 0) continue;
            for (int step = 1; step <= kDosingRows; ++step) binGridValue(plant_, step, r, bin) = static_cast<float>(v);
        }
    }
    view_.binRow = 1;
    view_.binCol = 1;
    fillBinGrid();
    plant_.FocusSlot = kSlotBinGrid;
}

}  // namespace kelmar
