/*
 * Runs the mimic's four entry grids (moisture, times, gravel grading, sand grading): `layoutGrids`
 * sizes and labels them from the bin counts, `press` sends each key either to the grid's cursor
 * handling or to its open `NumericEntry` box, and a committing box hands over to the grid's Enter
 * routine. Every routine finds a grid's view, box view, entry state and focus slots through
 * `parts`. `plant_.FocusSlot` is the shared state that says which grid or box has the focus.
 * `focusGrid` and `leave` close any open box before they move that focus.
 */
#include "screens/mimic_entry.h"

#include <algorithm>
#include <string>

#include "core/composition.h"
#include "core/format.h"

namespace kelmar {
namespace {

// Row height of all four grids, in the same units as the `RectTwips` that `openBox` builds from
// the layout.
constexpr int kRowHeight = 450;
constexpr int kValueColWidth = 915;
// Width of every grading column, the header column included (see the `cols + 1` copies below).
constexpr int kGradingCell = 855;
// An open box starts this much above and left of its cell and is this much larger, so it covers
// the cell's border: a cell at left 915 and 915 wide gives a box at 900 that is 930 wide.
constexpr int kBoxOverlap = 15;

const FontSpec kEntryFont{"궁서", 16, true};

// Rules for the moisture box and both grading boxes; the constructor gives the time box the other
// set.
const EntryRules kPercentBox{true, 4, true};
const EntryRules kTimeBox{false, 3, false};


// Resizes the cell grid and gives every row the same height; callers then set row 0's height to 0
// to hide the header. `colWidths` is taken as given, so it must hold `cols` entries.
void sizeGrid(EntryGridView& view, int rows, int cols, int rowHeight, std::vector<int> colWidths) {
    view.grid.resize(rows, cols);
    view.layout.rowHeights.assign(static_cast<std::size_t>(rows), rowHeight);
    view.layout.colWidths = std::move(colWidths);
    view.layout.font = kEntryFont;
}

}  // namespace

// The moisture and grading grids take part only for the bins the corrections use.
int gradingBins(int count) { return std::clamp(count, 1, 5); }

// For example, 3 becomes " 3.0" and 12.5 stays "12.5", which already fills the four places.
std::string percentCellText(double value) { return alignRight(formatNumber(value, "0.0"), "@@@@"); }

// For example, 45 becomes " 45".
std::string timeCellText(double value) { return alignRight(formatNumber(value, "0"), "@@@"); }

// The boxes start closed here; only `openBox` opens them, with the digit that was typed.
MimicEntry::MimicEntry(Plant& plant, MimicLayout& layout, MainScreenView& main, PlanningContext& planning)
    : plant_(plant),
      layout_(layout),
      main_(main),
      planning_(planning),
      moistureBox_(kPercentBox),
      timeBox_(kTimeBox),
      gravelBox_(kPercentBox),
      sandBox_(kPercentBox) {}

// Maps a grid to its view, its box view, its entry state and its two `FocusSlot` values (grid slot
// 6..9, box slot 1..4). The trailing return only runs for a value outside the four cases and falls
// back to moisture.
MimicEntry::GridParts MimicEntry::parts(EntryGrid grid) {
    switch (grid) {
        case EntryGrid::Moisture:
            return {&layout_.moisture, &layout_.moistureBox, &moistureBox_, kSlotMoistureGrid, kSlotMoistureBox};
        case EntryGrid::Times: return {&layout_.times, &layout_.timeBox, &timeBox_, kSlotTimeGrid, kSlotTimeBox};
        case EntryGrid::GravelGrading:
            return {&layout_.gravelGrading, &layout_.gravelBox, &gravelBox_, kSlotGravelGrid, kSlotGravelBox};
        case EntryGrid::SandGrading:
            return {&layout_.sandGrading, &layout_.sandBox, &sandBox_, kSlotSandGrid, kSlotSandBox};
    }
    return {&layout_.moisture, &layout_.moistureBox, &moistureBox_, kSlotMoistureGrid, kSlotMoistureBox};
}

// Same mapping as `parts`, read-only, for the widgets and the keypad pass.
const NumericEntry& MimicEntry::box(EntryGrid grid) const {
    switch (grid) {
        case EntryGrid::Moisture: return moistureBox_;
        case EntryGrid::Times: return timeBox_;
        case EntryGrid::GravelGrading: return gravelBox_;
        case EntryGrid::SandGrading: return sandBox_;
    }
    return moistureBox_;
}

bool MimicEntry::boxOpen() const {
    return moistureBox_.isOpen() || timeBox_.isOpen() || gravelBox_.isOpen() || sandBox_.isOpen();
}

// Highest cursor row; row 0 is the hidden header. The moisture grid lists the gravel bins and then
// the sand bins, so 3 gravel and 2 sand bins end at row 5. Each grading grid has one row per bin
// of its own kind.
int MimicEntry::lastRow(EntryGrid grid) const {
    const int gravel = gradingBins(plant_.aggregates.GradingGravelCount);
    const int sand = gradingBins(plant_.aggregates.GradingSandCount);
    switch (grid) {
        case EntryGrid::Moisture: return gravel + sand;
        case EntryGrid::Times: return kTimeRows;
        case EntryGrid::GravelGrading: return gravel;
        case EntryGrid::SandGrading: return sand;
    }
    return 0;
}

// Highest cursor column. Moisture values sit in column 1 beside the zero-width name column, and
// the time grid has only column 0. Each grading grid has one column per bin of the other kind, so
// gravel grading with 2 sand bins ends at column 2.
int MimicEntry::lastCol(EntryGrid grid) const {
    switch (grid) {
        case EntryGrid::Moisture: return 1;
        case EntryGrid::Times: return 0;
        case EntryGrid::GravelGrading: return gradingBins(plant_.aggregates.GradingSandCount);
        case EntryGrid::SandGrading: return gradingBins(plant_.aggregates.GradingGravelCount);
    }
    return 0;
}

void MimicEntry::layoutGrids() {
    const int gravel = gradingBins(plant_.aggregates.GradingGravelCount);
    const int sand = gradingBins(plant_.aggregates.GradingSandCount);

    EntryGridView& moisture = layout_.moisture;
    // One row per bin plus the header row, which is hidden next. Column 0 holds bin names at width
    // 0 and column 1 holds the values.
    sizeGrid(moisture, gravel + sand + 1, 2, kRowHeight, {0, kValueColWidth});
    moisture.layout.rowHeights[0] = 0;
    moisture.toolTip = "수분값을 입력하는 곳입니다.";
    for (int r = 1; r <= gravel; ++r) moisture.grid.at(r, 0) = binName(r);
    // Sand names start at bin 6: with 3 gravel bins, rows 4 and 5 show `binName(6)` and
    // `binName(7)`.
    for (int r = 1; r <= sand; ++r) moisture.grid.at(gravel + r, 0) = binName(5 + r);
    moisture.cursorRow = 1;
    moisture.cursorCol = 1;

    EntryGridView& times = layout_.times;
    // Time grid: a hidden header row and `kTimeRows` value rows in a single column 0.
    sizeGrid(times, kTimeRows + 1, 1, kRowHeight, {kValueColWidth});
    times.layout.rowHeights[0] = 0;
    times.cursorRow = 1;
    times.cursorCol = 0;

    // The grading grids name the bins of the other kind across the top.
    const auto gradingGrid = [](EntryGridView& view, int rows, int cols, int rowFirstBin, int colFirstBin,
                                const char* caption) {
        // `rows + 1` and `cols + 1` leave room for the header row and the header column.
        sizeGrid(view, rows + 1, cols + 1, kRowHeight, std::vector<int>(static_cast<std::size_t>(cols + 1), kGradingCell));
        for (int r = 1; r <= rows; ++r) view.grid.at(r, 0) = binName(rowFirstBin + r - 1);
        for (int c = 1; c <= cols; ++c) view.grid.at(0, c) = binName(colFirstBin + c - 1);
        view.caption = caption;
        view.cursorRow = 1;
        view.cursorCol = 1;
    };
    // Gravel grid: rows are bins 1..gravel and columns are sand bins from 6. The sand grid below
    // swaps the two.
    gradingGrid(layout_.gravelGrading, gravel, sand, 1, 6, "통과율(%)");
    gradingGrid(layout_.sandGrading, sand, gravel, 6, 1, "잔류율(%)");

    // The values are filled only now, because `showGradingDisplay` bounds its writes by the grid
    // sizes set above.
    showTimes();
    showGradingDisplay(1);
}

void MimicEntry::showTimes() {
    for (int r = 1; r <= kTimeRows; ++r) {
        // Row r shows `kTimeRowLimits[r - 1]`, so row 1 is the door-open time.
        layout_.times.grid.at(r, 0) = timeCellText(plant_.limit(kTimeRowLimits[static_cast<std::size_t>(r - 1)]));
    }
}

void MimicEntry::showGradingDisplay(int set) {
    const AggregateCorrection& a = plant_.aggregates;
    const bool first = set == 1;
    // The counts are capped to the rows built by `layoutGrids`, so a bin count changed since then
    // cannot write past the grids.
    const int gravel = std::min(gradingBins(a.GradingGravelCount), layout_.gravelGrading.grid.rows - 1);
    const int sand = std::min(gradingBins(a.GradingSandCount), layout_.sandGrading.grid.rows - 1);
    GridView& moisture = layout_.moisture.grid;
    for (int g = 1; g <= gravel && g < moisture.rows; ++g) {
        moisture.at(g, 1) = percentCellText(first ? a.GravelMoisture[g] : a.GravelMoistureUsed[g]);
    }
    // Sand rows follow the gravel rows, the same layout as the names in `layoutGrids`.
    for (int s = 1; s <= sand && gravel + s < moisture.rows; ++s) {
        moisture.at(gravel + s, 1) = percentCellText(first ? a.SandMoisture[s] : a.SandMoistureUsed[s]);
    }
    for (int g = 1; g <= gravel; ++g) {
        for (int s = 1; s <= sand; ++s) {
            // Gravel cell (g, s) and sand cell (s, g) concern the same pair of bins, so one loop
            // fills both grids transposed.
            layout_.gravelGrading.grid.at(g, s) = percentCellText(first ? a.GravelGrading[g][s] : a.GravelGradingCopy[g][s]);
            layout_.sandGrading.grid.at(s, g) = percentCellText(first ? a.SandGrading[s][g] : a.SandGradingCopy[s][g]);
        }
    }
    // Only set 1 colours the owner name; any other set leaves its colour as it is.
    if (first) layout_.ownerName.foreColour = kBlue;
}

// Both the grid slot and the box slot of a grid map to that grid. Any other slot means none of the
// four has the focus, and `grid` is left untouched.
bool MimicEntry::focusedGrid(EntryGrid& grid) const {
    switch (plant_.FocusSlot) {
        case kSlotMoistureGrid:
        case kSlotMoistureBox: grid = EntryGrid::Moisture; return true;
        case kSlotTimeGrid:
        case kSlotTimeBox: grid = EntryGrid::Times; return true;
        case kSlotGravelGrid:
        case kSlotGravelBox: grid = EntryGrid::GravelGrading; return true;
        case kSlotSandGrid:
        case kSlotSandBox: grid = EntryGrid::SandGrading; return true;
        default: return false;
    }
}

// Acts only on screen 1 with one of the grids focused. The cursor keys are tried in table order,
// and the first one that `press` takes ends the pass. A pressed key that is refused lets the next
// keys and then the numeric key try.
bool MimicEntry::handleKeypad(const PanelBits& panel) {
    if (plant_.ScreenNo != 1) return false;
    EntryGrid grid{};
    if (!focusedGrid(grid)) return false;
    struct CursorKey {
        int row, bit;
        EntryKey key;
    };
    static constexpr CursorKey kCursorKeys[] = {
        {3, 1, EntryKey::Right}, {3, 2, EntryKey::Left}, {3, 3, EntryKey::Down}, {3, 4, EntryKey::Up},
        {3, 7, EntryKey::Erase}};
    for (const CursorKey& k : kCursorKeys) {
        if (keyPressed(panel, k.row, k.bit) && press(k.key)) return true;
    }
    const int code = readNumericKey(panel);
    // The numeric code maps to digits 0..9, the point or Enter; any other code takes nothing.
    if (code >= 0 && code <= 9) return press(EntryKey::Digit, code);
    if (code == kKeyPoint) return press(EntryKey::Point);
    if (code == kKeyEnter) return press(EntryKey::Enter);
    return false;
}

// An open box receives every key. A closed box leaves the key to the grid's cursor handling, where
// a digit opens the box. `digit` only matters for `EntryKey::Digit`.
bool MimicEntry::press(EntryKey key, int digit) {
    EntryGrid grid{};
    if (!focusedGrid(grid)) return false;
    return parts(grid).entry->isOpen() ? boxKey(grid, key, digit) : gridKey(grid, key, digit);
}

bool MimicEntry::gridKey(EntryGrid grid, EntryKey key, int digit) {
    EntryGridView& view = *parts(grid).view;
    int& row = view.cursorRow;
    int& col = view.cursorCol;
    const int rows = lastRow(grid);
    const int cols = lastCol(grid);
    if (key == EntryKey::Digit) {
        // An out-of-range digit is refused rather than opening the box.
        if (digit < 0 || digit > 9) return false;
        openBox(grid, digit);
        return true;
    }
    switch (grid) {
        case EntryGrid::Moisture:
            if (key == EntryKey::Up) {
                // Up from the first row hands the focus to the order panel.
                row > 1 ? void(--row) : leave();
            } else if (key == EntryKey::Down || key == EntryKey::Enter) {
                // Enter moves down like Down; from the last row it leaves the grid.
                row < rows ? void(++row) : leave();
            } else {
                return false;
            }
            return true;
        case EntryGrid::Times:
            // Key 3.1 steps up here: the grid is a single column.
            if (key == EntryKey::Right) {
                row > 1 ? void(--row) : leave();
            } else if (key == EntryKey::Down || key == EntryKey::Enter) {
                // Down or Enter from row 4 leaves the grid rather than reaching row 5.
                row < kLastTimeRowByCursor ? void(++row) : leave();
            } else {
                return false;
            }
            return true;
        case EntryGrid::GravelGrading:
        case EntryGrid::SandGrading: break;
    }
    const bool gravel = grid == EntryGrid::GravelGrading;
    switch (key) {
        case EntryKey::Right:
            if (col < cols) {
                ++col;
            } else if (gravel) {
                // Right past the gravel grid's last column jumps to the sand grid, keeping the row
                // clamped to that grid. Row 3 with only 2 sand bins lands on row 2, column 1. In
                // the sand grid, Right at the last column does nothing but still counts as taken.
                focusGrid(EntryGrid::SandGrading, std::min(row, lastRow(EntryGrid::SandGrading)), 1);
            }
            return true;
        case EntryKey::Left: col = std::max(1, col - 1); return true;
        case EntryKey::Down: row = std::min(rows, row + 1); return true;
        case EntryKey::Up: row = std::max(1, row - 1); return true;
        // Enter without a box moves on as a commit would, storing nothing.
        case EntryKey::Enter: moveAfterGrading(grid); return true;
        case EntryKey::Erase:
        case EntryKey::Point:
        // Erase and the point have no meaning without an open box.
        case EntryKey::Digit: return false;
    }
    return false;
}

// Hands the key to the entry. Returns false when no action comes back, and otherwise true unless
// the entry reports `Ignored`.
bool MimicEntry::boxKey(EntryGrid grid, EntryKey key, int digit) {
    GridParts p = parts(grid);
    const std::optional<EntryAction> typed = p.entry->gridKey(key, digit);
    if (!typed) return false;  // the cursor stays while a value is typed
    const EntryAction action = *typed;
    // The text is mirrored before `commit`, because the Enter routine closes the box and clears
    // this text; copying it afterwards would undo that.
    p.boxView->text = p.entry->text();
    if (action == EntryAction::Commit) commit(grid);
    return action != EntryAction::Ignored;
}

// Opens the box on the cursor cell with the typed digit as its first character. It shows the
// cell's current text as the previous value and moves `FocusSlot` to the box slot.
void MimicEntry::openBox(EntryGrid grid, int digit) {
    GridParts p = parts(grid);
    const EntryGridView& view = *p.view;
    const int row = view.cursorRow;
    const int col = view.cursorCol;
    p.entry->open(std::string(1, static_cast<char>('0' + digit)));
    p.boxView->visible = true;
    p.boxView->text = p.entry->text();
    // An index outside the size list gives 0, so a cursor past the layout produces a box of only
    // the overlap size.
    const auto size = [](const std::vector<int>& sizes, int i) {
        return i >= 0 && i < static_cast<int>(sizes.size()) ? sizes[static_cast<std::size_t>(i)] : 0;
    };
    p.boxView->rect = RectTwips{view.layout.cellLeft(col) - kBoxOverlap, view.layout.cellTop(row) - kBoxOverlap,
                                size(view.layout.colWidths, col) + kBoxOverlap,
                                size(view.layout.rowHeights, row) + kBoxOverlap};
    // A cursor outside the grid shows an empty previous value.
    main_.previousValue.text = row < view.grid.rows && col < view.grid.cols ? view.grid.at(row, col) : "";
    plant_.FocusSlot = p.boxSlot;
}

// Drops the entry's text uncommitted and hides the box.
void MimicEntry::closeBox(EntryGrid grid) {
    GridParts p = parts(grid);
    p.entry->close();
    p.boxView->visible = false;
    p.boxView->text.clear();
    main_.previousValue.text = "기존값";
    // With another screen in front, its own focus is left alone.
    if (plant_.ScreenNo == 1) plant_.FocusSlot = p.gridSlot;
}

// Picks the grid's Enter routine, which judges the box text and moves the cursor itself.
bool MimicEntry::commit(EntryGrid grid) {
    switch (grid) {
        case EntryGrid::Moisture: return moistureEnter();
        case EntryGrid::Times: return timeEnter();
        case EntryGrid::GravelGrading: return gravelGradingEnter();
        case EntryGrid::SandGrading: return sandGradingEnter();
    }
    return false;
}

// Row and column count the header. A value cell must lie in rows 1..`lastRow` and in columns from
// 1 (0 for times) to `lastCol`. Any other click keeps the grid's current cursor, so clicking
// header (0, 2) of a grading grid only gives it the focus.
bool MimicEntry::clickCell(EntryGrid grid, int row, int col) {
    if (plant_.ScreenNo != 1) return false;
    GridParts p = parts(grid);
    const bool onValue = row >= 1 && row <= lastRow(grid) && col >= (grid == EntryGrid::Times ? 0 : 1) &&
                         col <= lastCol(grid);
    focusGrid(grid, onValue ? row : p.view->cursorRow, onValue ? col : p.view->cursorCol);
    return true;
}

// `leave` runs first so that any open box, including this grid's, is dropped uncommitted. The
// clamps then keep the cursor on a value cell.
void MimicEntry::focusGrid(EntryGrid grid, int row, int col) {
    leave();
    GridParts p = parts(grid);
    p.view->cursorRow = std::clamp(row, 1, lastRow(grid));
    p.view->cursorCol = std::clamp(col, grid == EntryGrid::Times ? 0 : 1, lastCol(grid));
    plant_.FocusSlot = p.gridSlot;
}

// Every open box is closed, not only the focused one.
void MimicEntry::leave() {
    for (EntryGrid g : {EntryGrid::Moisture, EntryGrid::Times, EntryGrid::GravelGrading, EntryGrid::SandGrading}) {
        if (parts(g).entry->isOpen()) closeBox(g);
    }
    // With another screen in front the slots 1..4 are that screen's own.
    EntryGrid focused{};
    // Clears the focus only if it was on one of these grids, so focus held by another control
    // stays.
    if (plant_.ScreenNo == 1 && focusedGrid(focused)) plant_.FocusSlot = 0;
}

}  // namespace kelmar
