#pragma once
// The mix design screen (`ScreenNo` 2): the list of stored designs with its series
// filter, the input row of eight fields (code, size, strength, slump, mixing time,
// water split, capacity, season) and the quantity column, one row per material
// slot and a last row that saves. Every change goes straight to table B and the
// design table is read again. The keypad, the keyboard and the mouse drive the
// same calls.
//
// Two things the operator could lose by a slip are guarded: a save over a code
// that is already stored asks first ("아니오" keeps the stored design), and a
// design that a queued or running order weighs from cannot be deleted, so the
// order keeps planning from it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/plant.h"
#include "core/views.h"
#include "core/scan_time.h"
#include "screens/design_list.h"
#include "screens/focus_request.h"
#include "screens/key_map.h"
#include "screens/mimic_entry.h"
#include "screens/numeric_entry.h"

namespace kelmar {

inline constexpr int kDesignScreenNo = 2;

/// `FocusSlot` on the design screen.
inline constexpr int kSlotDesignInput = 1;
inline constexpr int kSlotDesignInputBox = 2;
inline constexpr int kSlotDesignQuantity = 3;
inline constexpr int kSlotDesignQuantityBox = 4;

/// Fields of the input row.
enum DesignField { kFieldCode, kFieldSize, kFieldStrength, kFieldSlump, kFieldMixTime, kFieldWaterSplit, kFieldCapacity, kFieldSeason };
inline constexpr int kDesignFieldCount = 8;
/// The quantity column's last row, captioned "저장" / "Enter": it saves.
inline constexpr int kDesignSaveRow = 36;

inline constexpr const char* kDesignCaption = "[배합등록작업]";
inline constexpr const char* kDeleteAllQuestion = " 등록 된 모든 배합을 삭제하시겠습니까?";

/// A question the screen waits on: the yes/no dialog over it.
struct DesignQuestion {
    bool open = false;
    std::string caption;
};

struct DesignEditorView {
    bool open = false;
    GridView list;                 // header row 0, then the designs of the filter
    std::vector<int> listCodes;    // code of list row r at listCodes[r - 1]
    std::vector<std::string> filterItems;
    DesignFilter filter;
    std::string filterCaption = "앞";
    std::array<std::string, kDesignFieldCount> fields{};
    int field = kFieldCode;        // the input row's cursor
    bool inQuantities = false;     // the cursor is in the quantity column
    int quantityRow = 1;           // slot 1..MaterialCount, or kDesignSaveRow
    std::vector<std::string> slotNames;   // row k - 1: slot k's name
    std::vector<std::string> quantities;  // row k - 1: slot k's quantity per m³ ("@@@@@")
    bool boxOpen = false;
    std::string boxText;
    DesignQuestion question;
    std::string message;           // why the last command was refused; empty when none
};

class DesignEditorModel : public KeypadScreen {
public:
    /// Built once by the application; the references outlive the model.
    DesignEditorModel(Plant& plant, const ScanTime& time, MainScreenView& main, FocusRequest& focus);
    DesignEditorModel(const DesignEditorModel&) = delete;
    DesignEditorModel& operator=(const DesignEditorModel&) = delete;

    /// F3 or the main screen's button: `ScreenNo` 2, the list drawn, the input row
    /// at its defaults and the cursor on the code.
    void open();
    /// The close button or F8: the status caption cleared, `ScreenNo` 1.
    void close();
    bool isOpen() const { return view_.open; }

    /// The keypad while the screen is in front.
    bool handleKeypad(const PanelBits& panel) override;
    FunctionKeyCaptions functionKeys() const override;
    /// One key from the keypad or the keyboard for the control in focus.
    bool press(EntryKey key, int digit = 0);
    /// Esc: closes an open box without committing; in the quantity column it returns to the input row.
    void escape();

    /// Clicks: an input field, a quantity row (kDesignSaveRow saves), a double
    /// click on a list row (1-based) picks that design.
    void clickField(int field);
    void clickQuantity(int row);
    void pickListRow(int row);

    /// The filter's drop-down (index 0 all, n + 1 series n) and its check box.
    void chooseSeries(int index);
    void toggleFilterSide();

    /// Save (Enter or a click on the save row), "배합삭제" and "전체배합삭제".
    void save();
    void deleteDesign();
    void deleteAll();
    /// The answer to the open question: "예" or "아니오".
    void answer(bool yes);

    /// Where the screen's questions go: a yes/no dialog that calls back with the answer.
    /// Without one the screen asks over itself (`DesignEditorView::question`).
    using Asker = std::function<void(const std::string& caption, std::function<void(bool yes)> answered)>;
    void setAsker(Asker asker) { asker_ = std::move(asker); }

    const DesignEditorView& view() const { return view_; }

private:
    bool inputKey(EntryKey key, int digit);
    bool quantityKey(EntryKey key, int digit);
    bool boxKey(EntryKey key, int digit);
    void openFieldBox(int digit);
    void openQuantityBox(int digit);
    void closeBox();
    void commitBox();
    bool takeField(int field, const std::string& text);
    bool takeQuantity(int slot, const std::string& text);
    void moveToQuantities();
    void resetFields(bool keepCode);
    void loadDesign(int code);
    void redrawList();
    void showBox();
    void ask(std::string caption, std::function<void()> onYes);
    void storeDesign();
    bool usedByOrder(int code) const;
    int code() const;
    int slotCount() const;
    int slotPnt(int slot) const;
    double capacity() const;

    Plant& plant_;
    const ScanTime& time_;
    MainScreenView& main_;
    FocusRequest& focus_;
    NumericEntry box_;
    std::vector<double> quantityValues_;  // per slot, as typed
    std::function<void(bool)> answered_;  // the open question's answer, when asked over the screen
    Asker asker_;
    DesignEditorView view_;
};

}  // namespace kelmar
