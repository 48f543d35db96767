#pragma once
// The dosing settings screen ("[동하중 Data 설정작업]"): the per-bin dosing values
// (coarse cut-off, free fall, learned free fall, jog times, over and under range)
// in the bin grid, the per-scale values (settle and discharge times, zero range,
// split discharge, vibrator weight, gauge ratio) in the scale grid, and the
// scales' capacities above it. An accepted entry goes into the plant tables at
// once, so the sequences weigh with it from their next scan; closing the screen
// writes the dosing tables to their files, so an edit survives a power cut.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "screens/key_map.h"
#include "screens/mimic_view.h"
#include "screens/numeric_entry.h"
#include "screens/sheet_printout.h"

namespace kelmar {

inline constexpr int kDosingScreen = 3;
inline constexpr int kSlotBinGrid = 1;
inline constexpr int kSlotBinBox = 2;
inline constexpr int kSlotScaleGrid = 3;
inline constexpr int kSlotScaleBox = 4;

inline constexpr const char* kDosingCaption = "[동하중 Data 설정작업]";
inline constexpr const char* kSameForAllTitle = "전체동일 적용";
inline constexpr const char* kByWeightTitle = "무게 중량별 적용";
inline constexpr const char* kApplyToAllCaption = "현재값 전체에 적용";
inline constexpr const char* kLearnFreeFallCaption = "낙차 자동보정";
inline constexpr const char* kAimAtSetPointCaption = "설정치 조준";

/// Bin grid rows 1..10 and scale grid rows 1..9 as the screen numbers them.
inline constexpr int kBinGridRows = 10;
inline constexpr int kBinLastCursorRow = 7;  // rows 8..10 are hidden
inline constexpr int kScaleGridRows = 9;
inline constexpr int kBinGridCols = 32;      // caption column, 30 material slots, unit column
inline constexpr int kScaleGridCols = 18;    // caption column, 16 scales, unit column

/// One row of the scale grid: what it shows and what an entry must satisfy.
/// The rows form a table so that a further per-scale value is one more entry.
struct ScaleRowSpec {
    const char* caption;  // the printed row caption
    const char* unit;
    float ScaleRecord::*field;  // null for the bin list row
    bool wholeTenths;           // "0.0" (times, ratio) rather than the scale's weight pattern
    std::function<bool(double value, const ScaleRecord& scale)> accepts;
};
const std::vector<ScaleRowSpec>& scaleRowSpecs();  // rows 1..9 are entries 0..8

/// The value bin grid row `row` (1..10) shows for `bin`: a field of `DosingSteps` row
/// `stepRow` (rows 1..5, 10) or of the bin (rows 6..9).
float& binGridValue(Plant& plant, int stepRow, int row, int bin);

struct DosingScreenView {
    bool open = false;
    std::string title;
    bool stepButtonsVisible = false;
    int selectedStep = 0;  // 1..5 in weight-step mode
    bool applyAllVisible = false;
    GridLayout binLayout;
    GridView binGrid;
    GridLayout scaleLayout;
    GridView scaleGrid;
    GridLayout capacityLayout;
    GridView capacity;
    bool binFocused = true;  // the bin grid (or its box) has the focus, else the scale grid
    int binRow = 1, binCol = 1;
    int scaleRow = 2, scaleCol = 1;
    EntryBoxView binBox;    // rect relative to the bin grid
    EntryBoxView scaleBox;  // rect relative to the scale grid
    // The per-scale switches under the scale grid, scales 1..ScaleCount: free-fall
    // learning as the mimic's button sets it (shown only), and dosing that aims at
    // the set point (toggled here).
    std::array<bool, kScaleRows + 1> learnsFreeFall{};
    std::array<bool, kScaleRows + 1> aimsAtSetPoint{};
    bool printing = false;
};

/// The writers the screen's close uses: the same the end of work runs, each one
/// transaction. The application passes the stores; tests may pass failing ones.
struct DosingWriters {
    std::function<Status(const Plant&, int row)> saveStepRow;
    std::function<Status(const Plant&)> saveScales;
    std::function<Status(Plant&)> saveBinRanges;
};
/// The dosing store and the settings block (bin ranges, texts 15..18).
DosingWriters dosingStoreWriters();

class DosingScreen : public KeypadScreen {
public:
    DosingScreen(Plant& plant, MainScreenView& main, DosingWriters writers);
    DosingScreen(const DosingScreen&) = delete;
    DosingScreen& operator=(const DosingScreen&) = delete;

    /// F4 or the main screen's button, once the main screen knows it is in front.
    void open();
    /// F8 or the end button: the main screen again, and the dosing tables written.
    /// Returns the first write failure (already in the diagnostic log); the values
    /// in memory stay in force either way.
    Status close();

    /// The keypad while `ScreenNo` is 3.
    bool handleKeypad(const PanelBits& panel) override;

    /// Keyboard and clicks (the same moves as the keypad).
    bool typeDigit(int digit);
    bool typePoint();
    bool erase();
    void enterKey();
    void cursorKey(PanelKey key);  // keys::kRight, kLeft, kDown, kUp
    void clickBinCell(int row, int col);
    void clickScaleCell(int row, int col);
    /// The box lost the focus: hidden, nothing stored.
    void leaveBox();

    /// "1단계".."5단계" (n 1..5), weight-step mode only.
    void selectStep(int n);
    /// "현재값 전체에 적용", same-for-all mode only.
    void applyToAll();
    /// The "aim at the set point" switch of `scale` (1..ScaleCount): in force from the
    /// scale's next feed, written with the scale's dosing values when the screen closes.
    void toggleAimAtSetPoint(int scale);
    /// The switches again from the scales (free-fall learning changes on the mimic).
    void refreshSwitches();
    /// The print button; a second press while printing does nothing.
    bool print();
    /// One tick of the print timer.
    void printTick();
    int printIntervalMs() const { return printTimerMs(plant_); }
    /// The print timer on the plant thread: after each scan, with the clock's seconds.
    void printPoll(double nowSeconds);

    bool isOpen() const { return view_.open; }
    const DosingScreenView& view() const { return view_; }
    /// The `DosingSteps` row shown: 1 same for all, 2..6 the weight steps.
    int stepRow() const { return stepRow_; }

private:
    void layOut();
    void fillBinGrid();
    void fillScaleGrid();
    /// A bin grid cell of `DosingSteps` row `stepRow` as the screen shows it.
    std::string binCell(int row, int slot, int stepRow) const;
    std::string scaleCell(int row, int scale) const;
    int materialCount() const;
    int binOfSlot(int slot) const;
    const ScaleRecord& scaleOfBin(int bin) const;
    void openBinBox(int digit);
    void openScaleBox(int digit);
    void commitBinBox();
    void commitScaleBox();
    void afterBinCommit();
    void afterScaleCommit();
    void boxAction(EntryAction action);
    void placeBoxes();
    std::vector<std::string> sheet() const;

    Plant& plant_;
    MainScreenView& main_;
    DosingWriters writers_;
    int stepRow_ = 1;
    NumericEntry box_;
    SheetPrintout printout_;
    DosingScreenView view_;
};

}  // namespace kelmar
