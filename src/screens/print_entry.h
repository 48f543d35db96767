#pragma once
// The main screen's hand-entry grid MfK: one row of five cells (design code,
// design name, volume, number, start time) that the operator fills from the
// keypad or the keyboard before a delivery is saved or printed by hand. A digit
// on the grid opens the entry box txtK over the current cell; the box commits
// at four characters or on Enter, and the cell's Enter routine judges the value.
#include <string>

#include "core/plant.h"
#include "core/views.h"
#include "orders/hand_delivery.h"
#include "core/scan_time.h"
#include "screens/focus_request.h"
#include "screens/mimic_entry.h"
#include "screens/numeric_entry.h"

namespace kelmar {

/// `FocusSlot` of the grid and of its box.
inline constexpr int kSlotPrintGrid = 10;
inline constexpr int kSlotPrintBox = 11;

/// Cells of the grid's one row.
inline constexpr int kPrintCodeCol = 0;
inline constexpr int kPrintNameCol = 1;
inline constexpr int kPrintVolumeCol = 2;
inline constexpr int kPrintNumberCol = 3;
inline constexpr int kPrintTimeCol = 4;
inline constexpr int kPrintColumns = 5;

struct PrintEntryView {
    GridView grid;  // one row (row 0), columns 0..4
    int cursorCol = kPrintCodeCol;
    bool boxVisible = false;
    std::string boxText;
    // The last delivery entered by hand, marked as such: what was stored or printed.
    std::string lastDelivery;
    // Why the grid refused what was typed (a design code not in the design table);
    // empty when nothing was refused since.
    std::string notice;
};

/// The hand-entry grid's answer to a design code the design table does not hold.
std::string unknownDesignNotice(double code);

/// The hand-entered mark on the screens, as on the printed line.
inline constexpr const char* kHandEnteredCaption = "[수동입력]";

class PrintEntry {
public:
    /// Built with the main screen model; the references outlive it.
    PrintEntry(Plant& plant, MainScreenView& main, FocusRequest& focus);
    PrintEntry(const PrintEntry&) = delete;
    PrintEntry& operator=(const PrintEntry&) = delete;

    /// The keypad while the grid or its box has the focus (`FocusSlot` 10 or 11):
    /// cursor keys 3.1 and 3.2, erase 3.7, then the numeric keys. Returns whether
    /// a key was taken.
    bool handleKeypad(const PanelBits& panel);
    /// One key for the grid or the box, from the keypad or the keyboard.
    bool press(EntryKey key, int digit = 0);

    /// A click on cell `col`: the grid takes the focus with the cursor there.
    /// Only while the main screen is in front.
    bool clickCell(int col);
    /// The grid gets the focus with the cursor on `col` (after a delivery the
    /// save button puts it back on the design code).
    void focusGrid(int col);

    /// The clock and the mimic a delivery needs (its times and the day totals).
    /// Called by the application once both exist; until then the buttons do nothing.
    void connectDelivery(const ScanTime& time, MimicView& mimic);
    /// "저장/출력" (save mode) and "출력" (print only), with the main screen in
    /// front: the delivery in the grid is batched, stored and printed. Nothing
    /// happens unless the code and the volume are above 0. Returns whether the
    /// delivery was processed.
    bool deliver(DeliveryMode mode);

    /// txtK's Enter routine: judges the box's text for the cursor cell, writes it,
    /// closes the box and moves on. Returns whether the value was taken.
    bool enterRoutine();

    bool boxOpen() const { return box_.isOpen(); }
    const PrintEntryView& view() const { return view_; }

private:
    bool gridKey(EntryKey key, int digit);
    bool boxKey(EntryKey key, int digit);
    void openBox(int digit);
    void closeBox();
    void show();
    bool takeCode(const std::string& text);
    bool takeVolume(const std::string& text);
    bool takeNumber(const std::string& text);
    bool takeTime(const std::string& text);

    Plant& plant_;
    MainScreenView& main_;
    FocusRequest& focus_;
    NumericEntry box_;
    PrintEntryView view_;
    const ScanTime* time_ = nullptr;
    std::string carriedSeconds_;  // seconds of the time after the last delivery's last batch
    MimicView* mimic_ = nullptr;
};

}  // namespace kelmar
