/*
 * Runs the manual order strip. open() lights the order-entry lamp, switches to screen 6, picks the
 * strip's row and focuses its first field. Keys and clicks then arrive through handleKeypad, the
 * typing calls and the focus moves. focus() first settles the field being left through leaveField,
 * then blanks the new field so it can be typed anew. ok() stores the row, clears it (after asking)
 * or replans, and close() restores the lamps, screen 1 and the panel focus. Changes to
 * plant_.orders go through storeEntry and shiftUpFrom. Whenever the head row changes,
 * planAndMarkReady or showQueueEmpty sets the weighing-start lamp and the mimic lines.
 */
#include "screens/order_entry_model.h"

#include <algorithm>

#include "core/format.h"
#include "designs/design_store.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/mimic_view.h"

namespace kelmar {
namespace {

// Row 4 is the position below the three queue rows. A volume must stay under kVolumeBelow to be
// stored, and a text field hands on the focus once it holds kFieldChars characters.
constexpr int kBelowLastRow = 4;
constexpr double kVolumeBelow = 10;
constexpr int kFieldChars = 4;

FocusTarget targetOf(int slot) {
    switch (slot) {
        case kSlotOrderCode: return FocusTarget::OrderDesignCode;
        case kSlotOrderVolume: return FocusTarget::OrderVolume;
        case kSlotOrderTruck: return FocusTarget::OrderTruck;
        case kSlotOrderOk: return FocusTarget::OrderFirstButton;
        default: return FocusTarget::OrderSecondButton;
    }
}

}  // namespace

int orderStripTop(const Plant& plant, int row) {
    // Rows outside 1..4 are clamped. For example, row 2 on the upper panel lies at
    // kOrderPanelTopTwips plus two grid rows.
    const int clamped = std::clamp(row, 1, kBelowLastRow);
    // Row 0 of the order grid is its heading: order row r is grid row r, at the panel's top
    // plus r rows.
    const int panelTop = plant.option(Option::MimicOrdersBelow) == 1 ? kOrderPanelBottomTopTwips : kOrderPanelTopTwips;
    return panelTop + kOrderGridRowTwips * clamped;
}

OrderEntryModel::OrderEntryModel(Plant& plant, MainScreenView& main, MimicView& mimic, OrderMergeActions& actions,
                                 FocusRequest& focus)
    : plant_(plant), main_(main), mimic_(mimic), actions_(actions), focus_(focus) {}

bool OrderEntryModel::open() {
    if (plant_.ShippingLinkOn || view_.open || plant_.panel.lamp(Lamp::OrderEntry) != 0) return false;
    const bool continuous = plant_.panel.lamp(Lamp::ContinuousWork) != 0;
    const OrderEntry& head = plant_.orders[1];
    // In continuous mode the strip only shows the head, so it needs an unstarted head order to
    // show.
    if (continuous && (head.empty() || head.Started == "1")) return false;

    plant_.panel.lamp(Lamp::OrderEntry) = 1;
    main_.commands[Command::ShippingOrder].foreColour = kRed;
    actions_.writeLampRow(kModeLampRow);
    plant_.ScreenNo = kOrderEntryScreenNo;
    plant_.FocusSlot = 0;
    // The fresh view drops the texts left from the previous opening.
    view_ = OrderEntryView{};
    view_.open = true;
    view_.editable = !continuous;
    if (continuous) {
        showRow(1);
    } else {
        view_.entryRow = kBelowLastRow;
        // The strip goes to the first empty queue row. When all three are filled it goes to row 4,
        // below them.
        for (int row = 1; row <= 3; ++row) {
            if (plant_.orders[row].empty()) {
                view_.entryRow = row;
                break;
            }
        }
    }
    placeStrip();
    // FocusSlot was set to 0 above, so focus() neither returns early nor settles a field through
    // leaveField.
    focus(view_.editable ? kSlotOrderCode : kSlotOrderOk);
    return true;
}

void OrderEntryModel::placeStrip() { view_.topTwips = orderStripTop(plant_, view_.entryRow); }

void OrderEntryModel::showRow(int row) {
    view_.entryRow = row;
    view_.code.clear();
    view_.name.clear();
    view_.volume.clear();
    view_.truck.clear();
    // Row 4, or an empty row, leaves the fields blank.
    if (row < 1 || row > 3) return;
    const OrderEntry& order = plant_.orders[row];
    if (order.empty()) return;
    view_.code = formatNumber(order.SN, "0000");
    view_.name = order.Na;
    view_.volume = formatNumber(decimalOf(order.M3), "0.00");
    view_.truck = formatNumber(decimalOf(order.CarNo), "0000");
}

std::string* OrderEntryModel::fieldText(int slot) {
    switch (slot) {
        case kSlotOrderCode: return &view_.code;
        case kSlotOrderVolume: return &view_.volume;
        case kSlotOrderTruck: return &view_.truck;
        default: return nullptr;
    }
}

bool OrderEntryModel::handleKeypad(const PanelBits& panel) {
    // The keypad is handled only while this strip is open on screen 6. Otherwise false passes the
    // keys on.
    if (plant_.ScreenNo != kOrderEntryScreenNo || !view_.open) return false;
    if (pressed(panel, keys::function(1))) {
        ok();
        return true;
    }
    if (pressed(panel, keys::function(2))) {
        cancel();
        return true;
    }
    if (pressed(panel, keys::kUp)) {
        rowUp();
        return true;
    }
    if (pressed(panel, keys::kDown)) {
        rowDown();
        return true;
    }
    if (pressed(panel, keys::kRight)) {
        nextField();
        return true;
    }
    if (pressed(panel, keys::kLeft)) {
        previousField();
        return true;
    }
    // A refused erase returns false, reporting the key as not handled.
    if (pressed(panel, keys::kErase)) return erase();
    const int key = readNumericKey(panel);
    if (key >= 0 && key <= 9) return digit(key);
    if (key == kKeyPoint) return point();
    if (key == kKeyEnter) {
        enter();
        return true;
    }
    return false;
}

void OrderEntryModel::focus(int slot) {
    // Only slots 1..5 are taken. A read-only strip can focus only its two buttons.
    if (!view_.open || slot < kSlotOrderCode || slot > kSlotOrderCancel) return;
    if (slot <= kSlotOrderTruck && !view_.editable) slot = kSlotOrderOk;
    // Refocusing the same slot returns here, so the text typed so far is not blanked again.
    if (plant_.FocusSlot == slot) return;
    // leaveField reads FocusSlot, so it must run before the slot changes.
    leaveField();
    plant_.FocusSlot = slot;
    if (std::string* text = fieldText(slot)) {
        // The old text stands in the previous-value label while the field is typed anew.
        previous_ = *text;
        main_.previousValue.text = *text;
        text->clear();
    }
    focus_.request(targetOf(slot));
}

void OrderEntryModel::leaveField() {
    std::string* text = fieldText(plant_.FocusSlot);
    if (text == nullptr) return;
    main_.previousValue.text = kPreviousValueCaption;
    // Leaving a field empty, or holding only a point, puts its earlier text back.
    if (text->empty() || *text == ".") {
        *text = previous_;
        return;
    }
    const double value = val(*text);
    switch (plant_.FocusSlot) {
        case kSlotOrderCode: {
            // The code is looked up in the design table. For example, a typed "12" that is found
            // becomes "0012" with the design's name. A code that is not found blanks all four
            // fields of the strip.
            const int row = value > 0 ? findDesignRow(plant_, value) : 0;
            if (row > 0) {
                view_.code = formatNumber(value, "0000");
                view_.name = plant_.designTable[static_cast<std::size_t>(row - 1)].Na;
            } else {
                view_.code.clear();
                view_.name.clear();
                view_.volume.clear();
                view_.truck.clear();
            }
            break;
        }
        // A zero volume or truck number leaves the field empty.
        case kSlotOrderVolume: *text = value != 0 ? formatNumber(value, "0.00") : std::string(); break;
        case kSlotOrderTruck: *text = value != 0 ? formatNumber(value, "0000") : std::string(); break;
        default: break;
    }
}

bool OrderEntryModel::digit(int d) {
    std::string* text = fieldText(plant_.FocusSlot);
    if (!view_.open || text == nullptr || d < 0 || d > 9) return false;
    const char c = static_cast<char>('0' + d);
    // The volume is a few m³: its first digit brings the point with it.
    if (plant_.FocusSlot == kSlotOrderVolume && text->empty()) {
        *text = std::string(1, c) + ".";
    } else {
        *text += c;
    }
    if (static_cast<int>(text->size()) >= kFieldChars) nextField();
    return true;
}

bool OrderEntryModel::point() {
    // The point is taken only in the volume field, and only once.
    if (!view_.open || plant_.FocusSlot != kSlotOrderVolume || view_.volume.find('.') != std::string::npos) return false;
    view_.volume += '.';
    if (static_cast<int>(view_.volume.size()) >= kFieldChars) nextField();
    return true;
}

bool OrderEntryModel::erase() {
    std::string* text = fieldText(plant_.FocusSlot);
    if (!view_.open || text == nullptr || text->empty()) return false;
    text->pop_back();
    return true;
}

void OrderEntryModel::enter() {
    if (!view_.open) return;
    switch (plant_.FocusSlot) {
        case kSlotOrderOk: ok(); break;
        case kSlotOrderCancel: cancel(); break;
        // On a text field, Enter just moves to the next slot.
        default: nextField(); break;
    }
}

void OrderEntryModel::escape() {
    if (!view_.open) return;
    if (plant_.FocusSlot == kSlotOrderVolume) focus(kSlotOrderCode);
    else if (plant_.FocusSlot == kSlotOrderTruck) focus(kSlotOrderVolume);
}

void OrderEntryModel::nextField() {
    if (!view_.open) return;
    const int slot = plant_.FocusSlot;
    // Slot 0 goes to the code field. From cancel, the min keeps the focus on cancel.
    focus(slot < kSlotOrderCode ? kSlotOrderCode : std::min(slot + 1, kSlotOrderCancel));
}

void OrderEntryModel::previousField() {
    if (!view_.open) return;
    const int slot = plant_.FocusSlot;
    if (slot <= kSlotOrderCode) return;
    // On a read-only strip, OK is the first slot, so nothing lies before it.
    if (slot == kSlotOrderOk && !view_.editable) return;
    focus(slot - 1);
}

void OrderEntryModel::rowUp() {
    if (!view_.open || !view_.editable || view_.entryRow <= 1) return;
    const int row = view_.entryRow;
    // Under a started head order the strip stays, and so does the field being typed.
    if (row == 2 && plant_.orders[1].Started == "1") return;
    leaveField();
    showRow(row - 1);
    placeStrip();
    // Zeroing FocusSlot keeps focus() from settling the new row's shown values as a left field. It
    // also makes focus() blank the code even when the code already had the focus.
    plant_.FocusSlot = 0;
    focus(kSlotOrderCode);
}

void OrderEntryModel::rowDown() {
    if (!view_.open || !view_.editable || view_.entryRow >= kBelowLastRow) return;
    // The strip can move down only past a filled row. With rows 1 and 2 filled it can reach row 3,
    // but no further.
    if (view_.entryRow <= 3 && plant_.orders[view_.entryRow].empty()) return;
    leaveField();
    showRow(view_.entryRow + 1);
    placeStrip();
    plant_.FocusSlot = 0;
    focus(kSlotOrderCode);
}

void OrderEntryModel::ok() {
    if (!view_.open) return;
    // The focused field is settled first, so the checks below read its formatted text, or its
    // restored text.
    leaveField();
    if (!view_.editable) {
        replan();
    } else if (val(view_.code) > 0 && val(view_.volume) > 0) {
        // A volume of 10 m³ or more is no truck load: nothing is stored.
        if (val(view_.volume) < kVolumeBelow) storeEntry();
    } else {
        // An empty code or volume clears the row.
        const int start = clearStart(view_.entryRow);
        if (start > 0 && !plant_.orders[start].empty()) {
            // An empty code or volume deletes a waiting order: a slip of the keys must not.
            askToClear(view_.entryRow, start);
            return;
        }
        clearRow(view_.entryRow);
    }
    close();
}

void OrderEntryModel::askToClear(int row, int start) {
    const OrderEntry& order = plant_.orders[start];
    // Without an asker, the strip closes and nothing is deleted.
    if (!asker_) {
        close();
        return;
    }
    const std::string caption = "생산 Order " + std::to_string(start) + "번 [배합 " + formatNumber(order.SN, "0000") + ", " +
                                formatNumber(decimalOf(order.M3), "0.00") + " m³]을 삭제하시겠습니까?";
    asker_(caption, [this, row](bool yes) {
        // The strip may have closed before the answer came, and then the answer changes nothing.
        if (!view_.open) return;
        if (yes) {
            clearRow(row);
            close();
            return;
        }
        // No: the strip stays on its row with the cursor on the code, for the right entry.
        plant_.FocusSlot = 0;
        focus(kSlotOrderCode);
    });
}

void OrderEntryModel::cancel() {
    if (!view_.open) return;
    leaveField();
    close();
}

void OrderEntryModel::storeEntry() {
    int row = view_.entryRow;
    // Row 4 stores nothing, and a started head order is never overwritten.
    if (row < 1 || row > 3) return;
    if (row == 1 && plant_.orders[1].Started == "1") return;
    // A row typed under an empty row moves up one. For example, an entry on row 3 with row 2 empty
    // is stored in row 2.
    if (row > 1 && plant_.orders[row - 1].empty()) --row;
    OrderEntry& order = plant_.orders[row];
    order.SN = val(view_.code);
    order.Na = view_.name;
    order.M3 = static_cast<float>(val(view_.volume));
    order.CarNo = static_cast<float>(val(view_.truck));
    // Clearing Site and Started makes the stored row count as a new, unstarted order.
    order.Site.clear();
    order.Started.clear();
    actions_.showOrderRows(row, row);
    if (row == 1) planAndMarkReady();
}

void OrderEntryModel::planAndMarkReady() {
    actions_.clearBatchSummary();
    plant_.panel.lamp(Lamp::Planning) = 1;
    actions_.writeLampRow(kPlantLampRow);
    // planHeadOrder's result decides which lamps and lines follow: on failure weighing start goes
    // dark, on success it lights.
    if (!actions_.planHeadOrder()) {
        // The plan in the tables is an earlier order's; it must not start under this one.
        plant_.panel.lamp(Lamp::WeighingStart) = 0;
        main_.commands[Command::WeighingStart].foreColour = kGrey;
        actions_.writeLampRow(kModeLampRow);
        return;
    }
    mimic_.gsLine.text = "G.S 계량가능";
    mimic_.cwaLine.text.clear();
    plant_.panel.lamp(Lamp::WeighingStart) = 1;
    main_.commands[Command::WeighingStart].foreColour = kRed;
    actions_.writeLampRow(kModeLampRow);
}

void OrderEntryModel::showQueueEmpty() {
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    main_.commands[Command::WeighingStart].foreColour = kGrey;
    actions_.writeLampRow(kModeLampRow);
    actions_.clearBatchSummary();
    actions_.showNoTargets();
    mimic_.gsLine.text = "G.S 계량대기";
    mimic_.cwaLine.text.clear();
}

void OrderEntryModel::shiftUpFrom(int row) {
    for (int r = row; r <= 3; ++r) {
        // Each row takes the one after it. Started is cleared on every moved order, and the row
        // past the last is emptied.
        plant_.orders[r] = plant_.orders[r + 1];
        plant_.orders[r].Started.clear();
    }
    plant_.orders[kOrderRows] = OrderEntry{};
    actions_.showOrderRows(1, 3);
}

// The row a clear of queue row `row` deletes from; 0 when it deletes nothing (a
// started head order stays whatever is cleared around it).
int OrderEntryModel::clearStart(int row) const {
    if (row < 1 || row > 3) return 0;
    // A filled row, or row 1, clears itself. An empty row 2 or 3 clears from the head. For
    // example, OK with an empty code on an empty row 3 would delete order 1.
    const int start = row == 1 || !plant_.orders[row].empty() ? row : 1;
    // A started head order is never deleted.
    if (start == 1 && plant_.orders[1].Started == "1") return 0;
    return start;
}

void OrderEntryModel::clearRow(int row) {
    const int start = clearStart(row);
    if (start == 0) return;
    shiftUpFrom(start);
    // Once the queue is empty, the idle state is shown. A new head order is planned at once.
    if (plant_.orders[1].empty()) {
        showQueueEmpty();
    } else if (start == 1) {
        planAndMarkReady();
    }
}

void OrderEntryModel::replan() {
    const OrderEntry& head = plant_.orders[1];
    // Only an unstarted head is planned again. Otherwise weighing start is turned off.
    if (!head.empty() && head.Started != "1") {
        planAndMarkReady();
        return;
    }
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    main_.commands[Command::WeighingStart].foreColour = kGrey;
    actions_.writeLampRow(kModeLampRow);
}

void OrderEntryModel::close() {
    plant_.panel.lamp(Lamp::OrderEntry) = 0;
    main_.commands[Command::ShippingOrder].foreColour = kGrey;
    main_.previousValue.text = kPreviousValueCaption;
    actions_.writeLampRow(kModeLampRow);
    plant_.ScreenNo = 1;
    plant_.FocusSlot = 0;
    // The texts in view_ stay until the next open() resets them.
    view_.open = false;
    focus_.request(FocusTarget::OrderPanel);
}

}  // namespace kelmar
