#pragma once
// Moisture, grading and time entry on the plant mimic. The operator keeps the
// aggregates' surface moisture, their grading (how much of a gravel bin is really
// sand and the other way round) and five plant times up to date in four small
// grids. Each accepted value goes into the plant tables at once, is packed into
// its setting text, and a head order that is ready but not started is planned
// again with it. The keypad, the keyboard and mouse clicks all drive the same
// calls; `FocusSlot` tells which grid or box has the focus.
#include <array>
#include <string>

#include "core/plant.h"
#include "core/views.h"
#include "orders/order_set.h"
#include "screens/mimic_view.h"
#include "screens/numeric_entry.h"

namespace kelmar {

enum class EntryGrid { Moisture, Times, GravelGrading, SandGrading };

/// `FocusSlot` values of the mimic's grids and boxes while the main screen is in front.
inline constexpr int kSlotMoistureBox = 1;
inline constexpr int kSlotTimeBox = 2;
inline constexpr int kSlotGravelBox = 3;
inline constexpr int kSlotSandBox = 4;
inline constexpr int kSlotMoistureGrid = 6;
inline constexpr int kSlotTimeGrid = 7;
inline constexpr int kSlotGravelGrid = 8;
inline constexpr int kSlotSandGrid = 9;

/// The keys of the entry handling besides the numeric ones: keypad keys 3.1..3.4
/// and 3.7, or the keyboard's arrows and Backspace.

/// The time rows of the time grid and the limit each row shows and edits.
inline constexpr int kTimeRows = 5;
inline constexpr std::array<Limit, kTimeRows> kTimeRowLimits{Limit::DoorOpenS, Limit::MixingS, Limit::EarlyHoldS,
                                                             Limit::CwaLoadingS, Limit::BinFullS};
/// The cursor never moves down onto the last time row by itself: the mimic sets
/// the intermediate bin's full time when it loads.
inline constexpr int kLastTimeRowByCursor = 4;

/// Bins of a kind that take part in the grids: the correction's count, 1..5.
int gradingBins(int count);
/// A moisture or grading cell: "0.0" right-aligned in 4 characters.
std::string percentCellText(double value);
/// A time cell: "0" right-aligned in 3 characters.
std::string timeCellText(double value);

class MimicEntry {
public:
    /// Built with the mimic model; every reference outlives it. `planning` is
    /// what a re-plan after a changed value runs `OrderSet` with.
    MimicEntry(Plant& plant, MimicLayout& layout, MainScreenView& main, PlanningContext& planning);

    /// The mimic's load: rows, columns, headers and fonts of the four grids,
    /// then the time grid from the limits and the grading display from the first copies.
    void layoutGrids();
    /// Grading display: the moisture and grading grids from the first copies
    /// (set 1) or the second copies (any other set). Called by the load and the
    /// environment screen's save.
    void showGradingDisplay(int set);
    /// The time grid from `Limits` 2..6 ("@@@"). Called by the load.
    void showTimes();

    /// The keypad's entry handling on the main screen for the mimic's slots
    /// (1..4, 6..9): cursor keys 3.1..3.4, erase 3.7 and the numeric keys,
    /// the first pressed acting. Called by the keypad pass while the main screen
    /// is in front; returns whether a key was taken (for the acknowledge lamp).
    bool handleKeypad(const PanelBits& panel);
    /// One key for the control in focus, from the keypad pass or the keyboard.
    /// Returns whether it was taken.
    bool press(EntryKey key, int digit = 0);

    /// A click on a cell (row and column from 0, headers included): the grid
    /// takes the focus with its cursor there. Only while the main screen is in
    /// front; a click on a header or hidden cell only gives the grid the focus.
    bool clickCell(EntryGrid grid, int row, int col);
    /// Gives a grid the focus with its cursor on (row, col): the keypad's moisture
    /// and grading panel keys and the grading display switch.
    void focusGrid(EntryGrid grid, int row, int col);
    /// The focus goes to the order panel: an open box is dropped uncommitted and
    /// `FocusSlot` becomes 0. Called by the mark and slump save buttons and when
    /// the cursor runs off a grid.
    void leave();

    /// The Enter routines of the four boxes: judge the box's text, store, pack,
    /// re-plan, close the box and move the cursor. Run when a box commits;
    /// return whether the value was accepted.
    bool moistureEnter();
    bool timeEnter();
    bool gravelGradingEnter();
    bool sandGradingEnter();

    /// Whether any of the four boxes is open, and a box's text and rules; read
    /// by the keypad pass (a box swallows cursor keys) and by the widgets.
    bool boxOpen() const;
    const NumericEntry& box(EntryGrid grid) const;

private:
    struct GridParts {
        EntryGridView* view;
        EntryBoxView* boxView;
        NumericEntry* entry;
        int gridSlot;
        int boxSlot;
    };
    GridParts parts(EntryGrid grid);
    bool focusedGrid(EntryGrid& grid) const;
    bool gridKey(EntryGrid grid, EntryKey key, int digit);
    bool boxKey(EntryGrid grid, EntryKey key, int digit);
    void openBox(EntryGrid grid, int digit);
    void closeBox(EntryGrid grid);
    bool commit(EntryGrid grid);
    int lastRow(EntryGrid grid) const;
    int lastCol(EntryGrid grid) const;
    void moveAfterMoisture();
    void moveAfterTime();
    void moveAfterGrading(EntryGrid grid);
    void storeGrading(EntryGrid grid, int row, int col, float value);
    void packMoisture();
    void packGrading();
    void replanIfReady();

    Plant& plant_;
    MimicLayout& layout_;
    MainScreenView& main_;
    PlanningContext& planning_;
    NumericEntry moistureBox_;
    NumericEntry timeBox_;
    NumericEntry gravelBox_;
    NumericEntry sandBox_;
};

/// Setting texts of the moisture (19, 10 fields "000.0") and grading tables
/// (20 and 21, 5 rows of 5 fields "00.0"), first copies; the second copies are
/// texts 28, 29 and 30. Used by the Enter routines after every accepted value.
std::string packMoistureText(const OneBased<float, 5>& gravel, const OneBased<float, 5>& sand, SettingText textNo);
std::string packGradingText(const OneBased<OneBased<float, 5>, 5>& grading, SettingText textNo);

}  // namespace kelmar
