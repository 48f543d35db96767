#include "screens/mimic_entry.h"

#include <algorithm>
#include <string>

#include "config/packed_writer.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "core/format.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

constexpr int kRowHeight = 450;
constexpr int kValueColWidth = 915;
constexpr int kGradingCell = 855;
constexpr int kBoxOverlap = 15;
constexpr float kMoistureBelow = 21;
constexpr float kGradingBelow = 20;
// The cursor never moves down onto the last time row: the mimic sets the
// intermediate bin's full time itself when it loads.
constexpr int kLastTimeRowByCursor = 4;

const FontSpec kEntryFont{"궁서", 16, true};

const EntryRules kPercentBox{true, 4, true};
const EntryRules kTimeBox{false, 3, false};

// The moisture and grading grids take part only for the bins the corrections use.
int clampCount(int count) { return std::clamp(count, 1, 5); }

std::string percentText(double value) { return alignRight(formatNumber(value, "0.0"), "@@@@"); }
std::string timeText(double value) { return alignRight(formatNumber(value, "0"), "@@@"); }

void sizeGrid(EntryGridView& view, int rows, int cols, int rowHeight, std::vector<int> colWidths) {
    view.grid.resize(rows, cols);
    view.layout.rowHeights.assign(static_cast<std::size_t>(rows), rowHeight);
    view.layout.colWidths = std::move(colWidths);
    view.layout.font = kEntryFont;
}

}  // namespace

std::string packMoistureText(const OneBased<float, 5>& gravel, const OneBased<float, 5>& sand, int textNo) {
    const std::string what = "setting text " + std::to_string(textNo) + " moisture ";
    std::string text;
    for (int i = 1; i <= 5; ++i) text += packField(gravel[i], "000.0", 5, what + "G" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) text += packField(sand[i], "000.0", 5, what + "S" + std::to_string(i));
    return text;
}

std::string packGradingText(const OneBased<OneBased<float, 5>, 5>& grading, int textNo) {
    std::string text;
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 5; ++c) {
            text += packField(grading[r][c], "00.0", 4,
                              "setting text " + std::to_string(textNo) + " grading " + std::to_string(r) + "," +
                                  std::to_string(c));
        }
    }
    return text;
}

MimicEntry::MimicEntry(Plant& plant, MimicLayout& layout, MainScreenView& main, PlanningContext& planning)
    : plant_(plant),
      layout_(layout),
      main_(main),
      planning_(planning),
      moistureBox_(kPercentBox),
      timeBox_(kTimeBox),
      gravelBox_(kPercentBox),
      sandBox_(kPercentBox) {}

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

int MimicEntry::lastRow(EntryGrid grid) const {
    const int gravel = clampCount(plant_.aggregates.GradingGravelCount);
    const int sand = clampCount(plant_.aggregates.GradingSandCount);
    switch (grid) {
        case EntryGrid::Moisture: return gravel + sand;
        case EntryGrid::Times: return kTimeRows;
        case EntryGrid::GravelGrading: return gravel;
        case EntryGrid::SandGrading: return sand;
    }
    return 0;
}

int MimicEntry::lastCol(EntryGrid grid) const {
    switch (grid) {
        case EntryGrid::Moisture: return 1;
        case EntryGrid::Times: return 0;
        case EntryGrid::GravelGrading: return clampCount(plant_.aggregates.GradingSandCount);
        case EntryGrid::SandGrading: return clampCount(plant_.aggregates.GradingGravelCount);
    }
    return 0;
}

void MimicEntry::layoutGrids() {
    const int gravel = clampCount(plant_.aggregates.GradingGravelCount);
    const int sand = clampCount(plant_.aggregates.GradingSandCount);

    EntryGridView& moisture = layout_.moisture;
    sizeGrid(moisture, gravel + sand + 1, 2, kRowHeight, {0, kValueColWidth});
    moisture.layout.rowHeights[0] = 0;
    moisture.toolTip = "수분값을 입력하는 곳입니다.";
    for (int r = 1; r <= gravel; ++r) moisture.grid.at(r, 0) = binName(r);
    for (int r = 1; r <= sand; ++r) moisture.grid.at(gravel + r, 0) = binName(5 + r);
    moisture.cursorRow = 1;
    moisture.cursorCol = 1;

    EntryGridView& times = layout_.times;
    sizeGrid(times, kTimeRows + 1, 1, kRowHeight, {kValueColWidth});
    times.layout.rowHeights[0] = 0;
    times.cursorRow = 1;
    times.cursorCol = 0;

    // The grading grids name the bins of the other kind across the top.
    const auto gradingGrid = [](EntryGridView& view, int rows, int cols, int rowFirstBin, int colFirstBin,
                                const char* caption) {
        sizeGrid(view, rows + 1, cols + 1, kRowHeight, std::vector<int>(static_cast<std::size_t>(cols + 1), kGradingCell));
        for (int r = 1; r <= rows; ++r) view.grid.at(r, 0) = binName(rowFirstBin + r - 1);
        for (int c = 1; c <= cols; ++c) view.grid.at(0, c) = binName(colFirstBin + c - 1);
        view.caption = caption;
        view.cursorRow = 1;
        view.cursorCol = 1;
    };
    gradingGrid(layout_.gravelGrading, gravel, sand, 1, 6, "통과율(%)");
    gradingGrid(layout_.sandGrading, sand, gravel, 6, 1, "잔류율(%)");

    showTimes();
    showGradingDisplay(1);
}

void MimicEntry::showTimes() {
    for (int r = 1; r <= kTimeRows; ++r) layout_.times.grid.at(r, 0) = timeText(plant_.limit(r + 1));
}

void MimicEntry::showGradingDisplay(int set) {
    const AggregateCorrection& a = plant_.aggregates;
    const bool first = set == 1;
    const int gravel = std::min(clampCount(a.GradingGravelCount), layout_.gravelGrading.grid.rows - 1);
    const int sand = std::min(clampCount(a.GradingSandCount), layout_.sandGrading.grid.rows - 1);
    GridView& moisture = layout_.moisture.grid;
    for (int g = 1; g <= gravel && g < moisture.rows; ++g) {
        moisture.at(g, 1) = percentText(first ? a.GravelMoisture[g] : a.GravelMoistureUsed[g]);
    }
    for (int s = 1; s <= sand && gravel + s < moisture.rows; ++s) {
        moisture.at(gravel + s, 1) = percentText(first ? a.SandMoisture[s] : a.SandMoistureUsed[s]);
    }
    for (int g = 1; g <= gravel; ++g) {
        for (int s = 1; s <= sand; ++s) {
            layout_.gravelGrading.grid.at(g, s) = percentText(first ? a.GravelGrading[g][s] : a.GravelGradingCopy[g][s]);
            layout_.sandGrading.grid.at(s, g) = percentText(first ? a.SandGrading[s][g] : a.SandGradingCopy[s][g]);
        }
    }
    layout_.ownerName.foreColour = kBlue;
}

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
    if (code >= 0 && code <= 9) return press(EntryKey::Digit, code);
    if (code == kKeyPoint) return press(EntryKey::Point);
    if (code == kKeyEnter) return press(EntryKey::Enter);
    return false;
}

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
        if (digit < 0 || digit > 9) return false;
        openBox(grid, digit);
        return true;
    }
    switch (grid) {
        case EntryGrid::Moisture:
            if (key == EntryKey::Up) {
                row > 1 ? void(--row) : leave();
            } else if (key == EntryKey::Down || key == EntryKey::Enter) {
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
                focusGrid(EntryGrid::SandGrading, std::min(row, lastRow(EntryGrid::SandGrading)), 1);
            }
            return true;
        case EntryKey::Left: col = std::max(1, col - 1); return true;
        case EntryKey::Down: row = std::min(rows, row + 1); return true;
        case EntryKey::Up: row = std::max(1, row - 1); return true;
        case EntryKey::Enter: moveAfterGrading(grid); return true;
        case EntryKey::Erase:
        case EntryKey::Point:
        case EntryKey::Digit: return false;
    }
    return false;
}

bool MimicEntry::boxKey(EntryGrid grid, EntryKey key, int digit) {
    GridParts p = parts(grid);
    EntryAction action = EntryAction::Ignored;
    switch (key) {
        case EntryKey::Digit: action = p.entry->digit(digit); break;
        case EntryKey::Point: action = p.entry->point(); break;
        case EntryKey::Erase: action = p.entry->erase(); break;
        case EntryKey::Enter: action = p.entry->enter(); break;
        case EntryKey::Right:
        case EntryKey::Left:
        case EntryKey::Down:
        case EntryKey::Up: return false;  // the cursor stays while a value is typed
    }
    p.boxView->text = p.entry->text();
    if (action == EntryAction::Commit) commit(grid);
    return action != EntryAction::Ignored;
}

void MimicEntry::openBox(EntryGrid grid, int digit) {
    GridParts p = parts(grid);
    const EntryGridView& view = *p.view;
    const int row = view.cursorRow;
    const int col = view.cursorCol;
    p.entry->open(std::string(1, static_cast<char>('0' + digit)));
    p.boxView->visible = true;
    p.boxView->text = p.entry->text();
    const auto size = [](const std::vector<int>& sizes, int i) {
        return i >= 0 && i < static_cast<int>(sizes.size()) ? sizes[static_cast<std::size_t>(i)] : 0;
    };
    p.boxView->rect = RectTwips{view.layout.cellLeft(col) - kBoxOverlap, view.layout.cellTop(row) - kBoxOverlap,
                                size(view.layout.colWidths, col) + kBoxOverlap,
                                size(view.layout.rowHeights, row) + kBoxOverlap};
    main_.previousValue.text = row < view.grid.rows && col < view.grid.cols ? view.grid.at(row, col) : "";
    plant_.FocusSlot = p.boxSlot;
}

void MimicEntry::closeBox(EntryGrid grid) {
    GridParts p = parts(grid);
    p.entry->close();
    p.boxView->visible = false;
    p.boxView->text.clear();
    main_.previousValue.text = "기존값";
    plant_.FocusSlot = p.gridSlot;
}

bool MimicEntry::commit(EntryGrid grid) {
    switch (grid) {
        case EntryGrid::Moisture: return moistureEnter();
        case EntryGrid::Times: return timeEnter();
        case EntryGrid::GravelGrading: return gravelGradingEnter();
        case EntryGrid::SandGrading: return sandGradingEnter();
    }
    return false;
}

bool MimicEntry::clickCell(EntryGrid grid, int row, int col) {
    if (plant_.ScreenNo != 1) return false;
    GridParts p = parts(grid);
    const bool onValue = row >= 1 && row <= lastRow(grid) && col >= (grid == EntryGrid::Times ? 0 : 1) &&
                         col <= lastCol(grid);
    focusGrid(grid, onValue ? row : p.view->cursorRow, onValue ? col : p.view->cursorCol);
    return true;
}

void MimicEntry::focusGrid(EntryGrid grid, int row, int col) {
    leave();
    GridParts p = parts(grid);
    p.view->cursorRow = std::clamp(row, 1, lastRow(grid));
    p.view->cursorCol = std::clamp(col, grid == EntryGrid::Times ? 0 : 1, lastCol(grid));
    plant_.FocusSlot = p.gridSlot;
}

void MimicEntry::leave() {
    for (EntryGrid g : {EntryGrid::Moisture, EntryGrid::Times, EntryGrid::GravelGrading, EntryGrid::SandGrading}) {
        if (parts(g).entry->isOpen()) closeBox(g);
    }
    EntryGrid focused{};
    if (focusedGrid(focused)) plant_.FocusSlot = 0;
}

bool MimicEntry::moistureEnter() {
    const std::string text = moistureBox_.text();
    closeBox(EntryGrid::Moisture);
    const int row = layout_.moisture.cursorRow;
    const int gravel = clampCount(plant_.aggregates.GradingGravelCount);
    const double value = val(text);
    const bool accepted = !text.empty() && value < kMoistureBelow && row >= 1 && row <= lastRow(EntryGrid::Moisture);
    if (accepted) {
        layout_.moisture.grid.at(row, 1) = percentText(value);
        AggregateCorrection& a = plant_.aggregates;
        const auto v = static_cast<float>(value);
        if (row <= gravel) {
            a.GravelMoisture[row] = v;
            a.GravelMoistureUsed[row] = v;
        } else {
            a.SandMoisture[row - gravel] = v;
            a.SandMoistureUsed[row - gravel] = v;
        }
        packMoisture();
        replanIfReady();
    }
    moveAfterMoisture();
    return accepted;
}

bool MimicEntry::timeEnter() {
    const std::string text = timeBox_.text();
    closeBox(EntryGrid::Times);
    const int row = layout_.times.cursorRow;
    const double value = val(text);
    const bool accepted = value > 0 && row >= 1 && row <= kTimeRows;
    if (accepted) {
        layout_.times.grid.at(row, 0) = timeText(value);
        plant_.settings.Limits[row + 1] = static_cast<float>(value);
        packLimits(plant_);
    }
    moveAfterTime();
    return accepted;
}

bool MimicEntry::gravelGradingEnter() {
    const std::string text = gravelBox_.text();
    closeBox(EntryGrid::GravelGrading);
    const double value = val(text);
    const int row = layout_.gravelGrading.cursorRow;
    const int col = layout_.gravelGrading.cursorCol;
    const bool accepted = !text.empty() && value < kGradingBelow;
    if (accepted) {
        storeGrading(EntryGrid::GravelGrading, row, col, static_cast<float>(value));
        packGrading();
        replanIfReady();
    }
    moveAfterGrading(EntryGrid::GravelGrading);
    return accepted;
}

bool MimicEntry::sandGradingEnter() {
    const std::string text = sandBox_.text();
    closeBox(EntryGrid::SandGrading);
    const double value = val(text);
    const int row = layout_.sandGrading.cursorRow;
    const int col = layout_.sandGrading.cursorCol;
    const bool accepted = !text.empty() && value < kGradingBelow;
    if (accepted) {
        storeGrading(EntryGrid::SandGrading, row, col, static_cast<float>(value));
        packGrading();
        replanIfReady();
    }
    moveAfterGrading(EntryGrid::SandGrading);
    return accepted;
}

void MimicEntry::storeGrading(EntryGrid grid, int row, int col, float value) {
    const bool gravel = grid == EntryGrid::GravelGrading;
    AggregateCorrection& a = plant_.aggregates;
    auto& first = gravel ? a.GravelGrading : a.SandGrading;
    auto& second = gravel ? a.GravelGradingCopy : a.SandGradingCopy;
    EntryGridView& view = *parts(grid).view;
    // The ratio method keeps one share per bin, in the first column.
    if (plant_.option(gravel ? 75 : 76) == 1) {
        for (int c = 1; c <= 5; ++c) first[row][c] = second[row][c] = 0;
        for (int c = 1; c <= lastCol(grid); ++c) view.grid.at(row, c) = percentText(0);
        col = 1;
    }
    first[row][col] = value;
    second[row][col] = value;
    view.grid.at(row, col) = percentText(value);
}

void MimicEntry::packMoisture() {
    const AggregateCorrection& a = plant_.aggregates;
    plant_.settings.Texts[19] = packMoistureText(a.GravelMoisture, a.SandMoisture, 19);
    plant_.settings.Texts[28] = packMoistureText(a.GravelMoistureUsed, a.SandMoistureUsed, 28);
}

void MimicEntry::packGrading() {
    const AggregateCorrection& a = plant_.aggregates;
    plant_.settings.Texts[20] = packGradingText(a.GravelGrading, 20);
    plant_.settings.Texts[21] = packGradingText(a.SandGrading, 21);
    plant_.settings.Texts[29] = packGradingText(a.GravelGradingCopy, 29);
    plant_.settings.Texts[30] = packGradingText(a.SandGradingCopy, 30);
}

void MimicEntry::moveAfterMoisture() {
    int& row = layout_.moisture.cursorRow;
    row < lastRow(EntryGrid::Moisture) ? void(++row) : leave();
}

void MimicEntry::moveAfterTime() {
    int& row = layout_.times.cursorRow;
    row < kLastTimeRowByCursor ? void(++row) : leave();
}

void MimicEntry::moveAfterGrading(EntryGrid grid) {
    EntryGridView& view = *parts(grid).view;
    if (view.cursorCol < lastCol(grid)) {
        ++view.cursorCol;
    } else if (view.cursorRow < lastRow(grid)) {
        ++view.cursorRow;
        view.cursorCol = 1;
    } else if (grid == EntryGrid::GravelGrading) {
        focusGrid(EntryGrid::SandGrading, 1, 1);
    } else {
        leave();  // the focus stays on the grading panel, which remains shown
    }
}

// A head order that is ready to weigh and not yet started is planned again
// with the new value; a started order keeps what it was planned with.
void MimicEntry::replanIfReady() {
    const OrderEntry& head = plant_.orders[1];
    if (head.SN <= 0 || plant_.panel.Lamp[2][1] == 0 || !head.Started.empty()) return;
    plant_.panel.Lamp[1][3] = 1;
    if (planning_.writeLampRow) planning_.writeLampRow(1);
    clearBatchSummary(planning_.mimic);
    const PlanReport report = OrderSet(planning_);
    for (const Error& e : report.skipped) diag().write("planning", "re-plan after a correction entry: " + e.message);
}

}  // namespace kelmar
