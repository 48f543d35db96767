/*
 * Keeps the design screen's editing state: the header fields of a design (its code first) and one
 * quantity per material slot, walked through by keypad or clicks. Every key goes through press.
 * While a numeric box is open the key feeds the box, and Enter commits it through takeField or
 * takeQuantity. With no box open, keys move the cursor over the header fields or the quantity
 * rows, and a digit opens a box that starts with it. Typing a stored code loads that design, while
 * an unknown code clears every field but the code. quantityValues_ holds the rounded numbers
 * behind the quantity cells that save and storeDesign read.
 */
#include "screens/design_editor_model.h"

#include <algorithm>
#include <utility>

#include "core/format.h"
#include "designs/design_store.h"
#include "screens/dialogs/confirm_dialog.h"

namespace kelmar {
namespace {

// The texts a reset puts into each field, and the length rule handed to each field's box, both
// indexed by field.
constexpr const char* kDefaults[kDesignFieldCount] = {"0000", "00", "000", "000", "0", "1", "3.00", ""};
constexpr int kCommitLength[kDesignFieldCount] = {4, 2, 4, 3, 3, 0, 4, 0};
// Capacities from 1.00 to 3.50 are taken; both limits are included.
constexpr double kMinCapacity = 1.0;
constexpr double kMaxCapacity = 3.5;
// Mix times must stay below this, so 999 is the largest one taken.
constexpr double kMixTimeBelow = 1000;

// Only pads: a text already wider is returned whole.
std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string codeText(int code) { return formatNumber(code, "0000"); }

}  // namespace

DesignEditorModel::DesignEditorModel(Plant& plant, const ScanTime& time, MainScreenView& main, FocusRequest& focus)
    : plant_(plant), time_(time), main_(main), focus_(focus) {
    view_.filterItems = designFilterItems();
}

// A negative MaterialCount gives 0, and one above the slots gives the slot count, so every
// `material(k)` loop stays inside the slots.
int DesignEditorModel::slotCount() const {
    return std::clamp(plant_.MaterialCount, 0, static_cast<int>(plant_.materialSlots.size()));
}

int DesignEditorModel::slotPnt(int slot) const { return designBinPnt(plant_, plant_.material(slot).BinNo); }

// Empty or "0000" gives 0, which every caller treats as no code typed.
int DesignEditorModel::code() const { return static_cast<int>(val(view_.fields[kFieldCode])); }

double DesignEditorModel::capacity() const { return val(view_.fields[kFieldCapacity]); }

void DesignEditorModel::open() {
    plant_.ScreenNo = kDesignScreenNo;
    view_.open = true;
    view_.question = {};
    view_.message.clear();
    redrawList();
    resetFields(false);
    view_.field = kFieldCode;
    view_.inQuantities = false;
    plant_.FocusSlot = kSlotDesignInput;
    focus_.request(FocusTarget::DesignGrid);
}

// The box closes first so the "기존값" caption comes back. Dropping answered_ keeps a pending yes/no
// from running after the screen has closed.
void DesignEditorModel::close() {
    if (box_.isOpen()) closeBox();
    view_.open = false;
    view_.question = {};
    answered_ = nullptr;
    main_.labels["lblStatus"].text.clear();
    plant_.ScreenNo = 1;
    plant_.FocusSlot = 0;
    focus_.request(FocusTarget::OrderPanel);
}

FunctionKeyCaptions DesignEditorModel::functionKeys() const {
    if (plant_.ScreenNo != kDesignScreenNo) return {};
    // While a question is open, F1 and F2 answer it and nothing else is offered.
    if (view_.question.open) return captionsOf({{1, "예"}, {2, "아니오"}});
    return captionsOf({{2, box_.isOpen() ? "입력취소" : ""}, {8, "닫기"}});
}

bool DesignEditorModel::handleKeypad(const PanelBits& panel) {
    if (plant_.ScreenNo != kDesignScreenNo) return false;
    // During a question, keys other than F1 and F2 return false, so they stay unhandled.
    if (view_.question.open) {
        if (pressed(panel, keys::function(1))) answer(true);
        else if (pressed(panel, keys::function(2))) answer(false);
        else return false;
        return true;
    }
    if (pressed(panel, keys::function(8))) {
        close();
        return true;
    }
    if (pressed(panel, keys::function(2))) {
        // The grid takes the focus back; the open box goes without committing.
        if (!box_.isOpen()) return false;
        closeBox();
        return true;
    }
    if (pressed(panel, keys::kRight)) return press(EntryKey::Right);
    if (pressed(panel, keys::kLeft)) return press(EntryKey::Left);
    if (pressed(panel, keys::kDown)) return press(EntryKey::Down);
    if (pressed(panel, keys::kUp)) return press(EntryKey::Up);
    if (pressed(panel, keys::kErase)) return press(EntryKey::Erase);
    const int key = readNumericKey(panel);
    if (key >= 0 && key <= 9) return press(EntryKey::Digit, key);
    if (key == kKeyPoint) return press(EntryKey::Point);
    if (key == kKeyEnter) return press(EntryKey::Enter);
    return false;
}

// Any key first clears the last message.
bool DesignEditorModel::press(EntryKey key, int digit) {
    if (!view_.open || view_.question.open) return false;
    view_.message.clear();
    if (box_.isOpen()) return boxKey(key, digit);
    return view_.inQuantities ? quantityKey(key, digit) : inputKey(key, digit);
}

bool DesignEditorModel::inputKey(EntryKey key, int digit) {
    int& field = view_.field;
    switch (key) {
        case EntryKey::Right:
            if (field >= kFieldCapacity) moveToQuantities();
            else ++field;
            return true;
        case EntryKey::Left: field = std::max(field - 1, 0); return true;
        // Without a code, Enter keeps the cursor on the code field; from capacity onward it moves
        // to the quantities.
        case EntryKey::Enter:
            if (code() <= 0) field = kFieldCode;
            else if (field >= kFieldCapacity) moveToQuantities();
            else ++field;
            return true;
        case EntryKey::Digit:
            if (code() <= 0) field = kFieldCode;
            // A water split takes only 0 or 1, and a season takes any single digit. Both are
            // written at once without a box, and the cursor goes straight to the quantities.
            if (field == kFieldWaterSplit) {
                if (digit > 1) return false;
                view_.fields[field] = std::to_string(digit);
                moveToQuantities();
                return true;
            }
            if (field == kFieldSeason) {
                view_.fields[field] = std::to_string(digit);
                moveToQuantities();
                return true;
            }
            openFieldBox(digit);
            return true;
        case EntryKey::Down:
        case EntryKey::Up:
        case EntryKey::Erase:
        case EntryKey::Point: return false;
    }
    return false;
}

bool DesignEditorModel::quantityKey(EntryKey key, int digit) {
    int& row = view_.quantityRow;
    const int slots = slotCount();
    switch (key) {
        case EntryKey::Enter:
            // Enter saves on the save row; elsewhere it falls through and acts as Down.
            if (row == kDesignSaveRow) {
                save();
                return true;
            }
            [[fallthrough]];
        case EntryKey::Down:
            // Down from the last slot lands on the save row and stays there.
            if (row != kDesignSaveRow) row = row >= slots ? kDesignSaveRow : row + 1;
            return true;
        case EntryKey::Up:
            // Up from the save row goes to the last slot, or to slot 1 when there are no slots.
            row = row == kDesignSaveRow ? std::max(slots, 1) : std::max(row - 1, 1);
            return true;
        case EntryKey::Digit:
            if (code() <= 0 || row == kDesignSaveRow || row > slots) return false;
            openQuantityBox(digit);
            return true;
        case EntryKey::Right:
        case EntryKey::Left:
        case EntryKey::Erase:
        case EntryKey::Point: return false;
    }
    return false;
}

bool DesignEditorModel::boxKey(EntryKey key, int digit) {
    // The cursor stays where the value goes while the box is open.
    const std::optional<EntryAction> typed = box_.gridKey(key, digit);
    // Keys the box does not take return false; the view is refreshed only after a taken key.
    if (!typed) return false;
    const EntryAction action = *typed;
    showBox();
    if (action == EntryAction::Commit) {
        commitBox();
        return true;
    }
    return action == EntryAction::Typed;
}

// The first Esc closes the box. The next one leaves the quantities for the season field, or for
// the code field when no code is typed.
void DesignEditorModel::escape() {
    if (!view_.open || view_.question.open) return;
    if (box_.isOpen()) {
        closeBox();
        return;
    }
    if (!view_.inQuantities) return;
    view_.inQuantities = false;
    view_.field = code() > 0 ? kFieldSeason : kFieldCode;
    plant_.FocusSlot = kSlotDesignInput;
}

void DesignEditorModel::openFieldBox(int digit) {
    const int field = view_.field;
    const bool decimals = field == kFieldStrength || field == kFieldCapacity;
    box_ = NumericEntry(EntryRules{decimals, kCommitLength[field], false});
    std::string first(1, static_cast<char>('0' + digit));
    // A capacity is a few m³ with decimals: the first digit brings its point.
    if (field == kFieldCapacity) first += '.';
    box_.open(first);
    main_.previousValue.text = view_.fields[field];
    plant_.FocusSlot = kSlotDesignInputBox;
    showBox();
}

void DesignEditorModel::openQuantityBox(int digit) {
    const int pnt = slotPnt(view_.quantityRow);
    // The box allows a point only for a bin with decimals, and its length is then 5 instead of 4.
    box_ = NumericEntry(EntryRules{pnt != 0, pnt == 0 ? 4 : 5, false});
    box_.open(std::string(1, static_cast<char>('0' + digit)));
    main_.previousValue.text = view_.quantities[static_cast<std::size_t>(view_.quantityRow - 1)];
    plant_.FocusSlot = kSlotDesignQuantityBox;
    showBox();
}

void DesignEditorModel::closeBox() {
    box_.close();
    main_.previousValue.text = kPreviousValueCaption;
    // The focus goes back to the grid side the cursor is on.
    plant_.FocusSlot = view_.inQuantities ? kSlotDesignQuantity : kSlotDesignInput;
    showBox();
}

void DesignEditorModel::showBox() {
    view_.boxOpen = box_.isOpen();
    view_.boxText = box_.text();
}

void DesignEditorModel::commitBox() {
    // The text is read before the box closes and the focus returns to the grid.
    const std::string text = box_.text();
    closeBox();
    if (view_.inQuantities) {
        int& row = view_.quantityRow;
        takeQuantity(row, text);
        // Taken or not, the cursor goes on to the next slot.
        row = row >= slotCount() ? kDesignSaveRow : row + 1;
        return;
    }
    const int field = view_.field;
    // A refused value leaves the cursor on its field so the operator can type again.
    if (!takeField(field, text)) return;
    if (field == kFieldCode) {
        // Code 0 keeps the cursor on the code field.
        if (code() > 0) view_.field = kFieldSize;
    } else if (field >= kFieldCapacity) {
        moveToQuantities();
    } else {
        view_.field = field + 1;
    }
}

bool DesignEditorModel::takeField(int field, const std::string& text) {
    // An empty box or a lone point is never taken.
    if (text.empty() || text == ".") return false;
    const double value = val(text);
    std::string& cell = view_.fields[static_cast<std::size_t>(field)];
    switch (field) {
        case kFieldCode: {
            const int typed = static_cast<int>(value);
            cell = codeText(typed);
            // An existing code loads its design; any other code keeps the typed code and resets
            // everything else.
            if (typed > 0 && findDesignRow(plant_, typed) > 0) {
                loadDesign(typed);
            } else {
                resetFields(true);
            }
            return true;
        }
        case kFieldSize: cell = formatNumber(value, "00"); return true;
        case kFieldStrength:
            // "25" becomes "  25" and "25.5" stays "25.5", so both fill four characters.
            cell = alignRight(formatNumber(value, text.find('.') != std::string::npos ? "00.0" : "0"), 4);
            return true;
        // A slump of 8 becomes "08 ".
        case kFieldSlump: cell = padRight(formatNumber(value, "00"), 3); return true;
        case kFieldMixTime:
            if (value >= kMixTimeBelow) return false;
            cell = formatNumber(value, "0");
            return true;
        case kFieldCapacity:
            if (value < kMinCapacity || value > kMaxCapacity) return false;
            cell = formatNumber(value, "0.00");
            return true;
        default: return false;  // water split and season take their digit directly
    }
}

bool DesignEditorModel::takeQuantity(int slot, const std::string& text) {
    // The value is refused when the slot's bin or that bin's scale is out of range.
    if (slot < 1 || slot > slotCount() || text.empty() || text == ".") return false;
    const double value = val(text);
    const int bin = plant_.material(slot).BinNo;
    if (!OneBased<BinRecord, kBinCount>::contains(bin)) return false;
    const int scale = plant_.bins[bin].BnSc;
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return false;
    // A batch of the full capacity must fit on the scale.
    if (!(value * capacity() < plant_.scales[scale].FuSc)) return false;
    const int pnt = slotPnt(slot);
    // The number is rounded with the bin's weight pattern, so the stored value matches what the
    // cell shows.
    quantityValues_[static_cast<std::size_t>(slot - 1)] = roundWith(value, weightPattern(pnt));
    view_.quantities[static_cast<std::size_t>(slot - 1)] = designQuantityCell(value, pnt);
    return true;
}

void DesignEditorModel::moveToQuantities() {
    view_.inQuantities = true;
    // Without slots the cursor lands directly on the save row.
    view_.quantityRow = slotCount() > 0 ? 1 : kDesignSaveRow;
    plant_.FocusSlot = kSlotDesignQuantity;
}

void DesignEditorModel::resetFields(bool keepCode) {
    // Keeping the code starts at field 1, leaving field 0, the code, as typed.
    for (int f = keepCode ? 1 : 0; f < kDesignFieldCount; ++f) view_.fields[static_cast<std::size_t>(f)] = kDefaults[f];
    const int slots = slotCount();
    // Values, names and cells are rebuilt from the current slots, so their sizes always follow
    // slotCount.
    quantityValues_.assign(static_cast<std::size_t>(slots), 0.0);
    view_.slotNames.clear();
    view_.quantities.clear();
    for (int k = 1; k <= slots; ++k) {
        view_.slotNames.push_back(plant_.material(k).Name);
        view_.quantities.push_back(designQuantityCell(0, slotPnt(k)));
    }
}

void DesignEditorModel::loadDesign(int designCode) {
    const int row = findDesignRow(plant_, designCode);
    // An unknown code leaves every field as it was.
    if (row < 1) return;
    const DesignRow& d = plant_.designTable[static_cast<std::size_t>(row - 1)];
    // The reset first means that a slot whose bin is out of range keeps the quantity 0.
    resetFields(false);
    const DesignNameParts parts = splitDesignName(d.Na);
    view_.fields[kFieldCode] = codeText(designCode);
    view_.fields[kFieldSize] = parts.size;
    view_.fields[kFieldStrength] = parts.strength;
    view_.fields[kFieldSlump] = parts.slump;
    view_.fields[kFieldMixTime] = formatNumber(val(d.MTm), "0");
    view_.fields[kFieldWaterSplit] = formatNumber(val(d.Wr), "0");
    view_.fields[kFieldCapacity] = formatNumber(val(d.Capa), "0.00");
    // The season as stored, so that saving the design again keeps it.
    // (A design stored without one holds 0, shown empty as the editor left it.)
    view_.fields[kFieldSeason] = val(d.Sp1) != 0 ? formatNumber(val(d.Sp1), "0") : std::string();
    for (int k = 1; k <= slotCount(); ++k) {
        const int bin = plant_.material(k).BinNo;
        if (!OneBased<BinRecord, kBinCount>::contains(bin)) continue;
        // Each slot's quantity is read from the design's packed SoJa text by the slot's bin
        // number.
        const double q = packedValue(d.SoJa, bin, 5);
        quantityValues_[static_cast<std::size_t>(k - 1)] = q;
        view_.quantities[static_cast<std::size_t>(k - 1)] = designQuantityCell(q, slotPnt(k));
    }
}

void DesignEditorModel::clickField(int field) {
    // A field outside the table is ignored; an open box closes without committing.
    if (!view_.open || view_.question.open || field < 0 || field >= kDesignFieldCount) return;
    if (box_.isOpen()) closeBox();
    view_.inQuantities = false;
    view_.field = field;
    plant_.FocusSlot = kSlotDesignInput;
}

void DesignEditorModel::clickQuantity(int row) {
    if (!view_.open || view_.question.open) return;
    if (box_.isOpen()) closeBox();
    // A click on the save row saves at once.
    if (row == kDesignSaveRow) {
        save();
        return;
    }
    if (row < 1 || row > slotCount()) return;
    view_.inQuantities = true;
    view_.quantityRow = row;
    plant_.FocusSlot = kSlotDesignQuantity;
}

}  // namespace kelmar
