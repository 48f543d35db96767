// What the mimic's entry boxes do with a committed value: judge it, store it in
// both table copies, pack the setting texts, plan a ready head order again and
// move the cursor on.
#include <algorithm>
#include <string>

#include "platform/packed_writer.h"
#include "config/settings_block.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "screens/mimic_entry.h"

namespace kelmar {
namespace {

// A moisture value is accepted only below 21, so 20.9 is kept and 21 is refused.
constexpr float kMoistureBelow = 21;
// A grading value is accepted only below 20.
constexpr float kGradingBelow = 20;

}  // namespace

// Five gravel fields and then five sand fields, each packed with pattern "000.0" into 5 places,
// which gives 50 characters. The label names the text and the field for each `packField` call.
std::string packMoistureText(const OneBased<float, 5>& gravel, const OneBased<float, 5>& sand, SettingText textNo) {
    const std::string what = "setting text " + std::to_string(static_cast<int>(textNo)) + " moisture ";
    std::string text;
    for (int i = 1; i <= 5; ++i) text += packField(gravel[i], "000.0", 5, what + "G" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) text += packField(sand[i], "000.0", 5, what + "S" + std::to_string(i));
    return text;
}

// 25 fields row by row, each 4 places, which gives 100 characters.
std::string packGradingText(const OneBased<OneBased<float, 5>, 5>& grading, SettingText textNo) {
    std::string text;
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 5; ++c) {
            text += packField(grading[r][c], "00.0", 4,
                              "setting text " + std::to_string(static_cast<int>(textNo)) + " grading " + std::to_string(r) + "," +
                                  std::to_string(c));
        }
    }
    return text;
}

// The text is read before `closeBox`, which clears the entry. An empty box is refused whatever
// `val` returns.
bool MimicEntry::moistureEnter() {
    const std::string text = moistureBox_.text();
    closeBox(EntryGrid::Moisture);
    const int row = layout_.moisture.cursorRow;
    const int gravel = gradingBins(plant_.aggregates.GradingGravelCount);
    const double value = val(text);
    const bool accepted = !text.empty() && value < kMoistureBelow && row >= 1 && row <= lastRow(EntryGrid::Moisture);
    if (accepted) {
        layout_.moisture.grid.at(row, 1) = percentCellText(value);
        AggregateCorrection& a = plant_.aggregates;
        const auto v = static_cast<float>(value);
        // With 3 gravel bins, row 4 is sand bin 1. Both copies get the value, so the first and
        // second sets agree after an entry.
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
    // The cursor moves on whether or not the value was accepted.
    moveAfterMoisture();
    return accepted;
}

bool MimicEntry::timeEnter() {
    const std::string text = timeBox_.text();
    closeBox(EntryGrid::Times);
    const int row = layout_.times.cursorRow;
    const double value = val(text);
    // Only a positive value on a time row is stored. A time goes into the limits and their
    // packing, and no order is re-planned.
    const bool accepted = value > 0 && row >= 1 && row <= kTimeRows;
    if (accepted) {
        layout_.times.grid.at(row, 0) = timeCellText(value);
        plant_.settings.limit(kTimeRowLimits[static_cast<std::size_t>(row - 1)]) = static_cast<float>(value);
        packLimits(plant_);
    }
    moveAfterTime();
    return accepted;
}

bool MimicEntry::gravelGradingEnter() {
    const std::string text = gravelBox_.text();
    closeBox(EntryGrid::GravelGrading);
    const double value = val(text);
    // The cursor is read after `closeBox`, which leaves it where it was.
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

// Writes one grading value into both copies and the grid.
void MimicEntry::storeGrading(EntryGrid grid, int row, int col, float value) {
    const bool gravel = grid == EntryGrid::GravelGrading;
    AggregateCorrection& a = plant_.aggregates;
    auto& first = gravel ? a.GravelGrading : a.SandGrading;
    auto& second = gravel ? a.GravelGradingCopy : a.SandGradingCopy;
    EntryGridView& view = *parts(grid).view;
    // The ratio method keeps one share per bin, in the first column.
    if (plant_.option(gravel ? Option::GravelGradingRatio : Option::SandGradingRatio) == 1) {
        for (int c = 1; c <= 5; ++c) first[row][c] = second[row][c] = 0;
        for (int c = 1; c <= lastCol(grid); ++c) view.grid.at(row, c) = percentCellText(0);
        col = 1;
    }
    first[row][col] = value;
    second[row][col] = value;
    view.grid.at(row, col) = percentCellText(value);
}

void MimicEntry::packMoisture() {
    const AggregateCorrection& a = plant_.aggregates;
    // Both moisture copies are repacked after each accepted value.
    plant_.settings.text(SettingText::Moisture) = packMoistureText(a.GravelMoisture, a.SandMoisture, SettingText::Moisture);
    plant_.settings.text(SettingText::MoistureUsed) =
        packMoistureText(a.GravelMoistureUsed, a.SandMoistureUsed, SettingText::MoistureUsed);
}

// All four grading texts are repacked, even though one entry changes only one grid's row.
void MimicEntry::packGrading() {
    const AggregateCorrection& a = plant_.aggregates;
    plant_.settings.text(SettingText::GravelGrading) = packGradingText(a.GravelGrading, SettingText::GravelGrading);
    plant_.settings.text(SettingText::SandGrading) = packGradingText(a.SandGrading, SettingText::SandGrading);
    plant_.settings.text(SettingText::GravelGradingCopy) =
        packGradingText(a.GravelGradingCopy, SettingText::GravelGradingCopy);
    plant_.settings.text(SettingText::SandGradingCopy) =
        packGradingText(a.SandGradingCopy, SettingText::SandGradingCopy);
}

void MimicEntry::moveAfterMoisture() {
    int& row = layout_.moisture.cursorRow;
    // Same rule as Down in `gridKey`: past the last bin the focus leaves the grids.
    row < lastRow(EntryGrid::Moisture) ? void(++row) : leave();
}

void MimicEntry::moveAfterTime() {
    int& row = layout_.times.cursorRow;
    row < kLastTimeRowByCursor ? void(++row) : leave();
}

// Moves across and then down to column 1. After the last gravel cell it moves to the sand grid's
// first cell, and after the last sand cell it leaves.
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
    // `orders[1]` is the head order. It is re-planned only if it has a positive SN, the
    // weighing-start lamp is lit and its start text is empty.
    const OrderEntry& head = plant_.orders[1];
    if (head.SN <= 0 || plant_.panel.lamp(Lamp::WeighingStart) == 0 || !head.Started.empty()) return;
    // The planning lamp is set and its row written out before `OrderSet` runs; the lamp write
    // happens only when a writer is set.
    plant_.panel.lamp(Lamp::Planning) = 1;
    if (planning_.writeLampRow) planning_.writeLampRow(kPlantLampRow);
    clearBatchSummary(planning_.mimic);
    const PlanReport report = OrderSet(planning_);
    // The report is used only to log the errors it skipped.
    for (const Error& e : report.skipped) diag().write("planning", "re-plan after a correction entry: " + e.message);
}

}  // namespace kelmar
