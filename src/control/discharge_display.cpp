/*
 * Splits the scales into the aggregate group and the remaining group, and sums or checks their
 * steps. It also writes the mimic's set-point displays and grid cells that several sequences
 * share. Both group ranges are clamped to the scale table, so either group can come back empty.
 * Summing with latching writes `DoneLatch` into the plant as it goes.
 */
#include "control/discharge_display.h"

#include <algorithm>

#include "control/weighing_sequencer.h"
#include "core/composition.h"
#include "core/format.h"

namespace kelmar {

ScaleRange gsScales(const Plant& plant) {
    const int scales = std::clamp(plant.ScaleCount, 0, kScaleRows);
    return ScaleRange{1, std::clamp(plant.GsScaleCount, 0, scales)};
}

ScaleRange cwaScales(const Plant& plant) {
    const int scales = std::clamp(plant.ScaleCount, 0, kScaleRows);
    // With ScaleCount 8 and GsScaleCount 5 the groups are 1..5 and 6..8; a GsScaleCount of 10
    // gives 1..8 and 9..8, which count() treats as empty.
    return ScaleRange{std::clamp(plant.GsScaleCount, 0, scales) + 1, scales};
}

int groupStepSum(Plant& plant, ScaleRange group, bool latchDone) {
    int sum = 0;
    for (int s = group.first; s <= group.last; ++s) {
        ScaleRecord& scale = plant.scales[s];
        // Latching only ever sets `DoneLatch`; nothing here clears it, so a latched scale keeps
        // counting as Done after its step moves on.
        if (latchDone && scale.step == Step::Done) scale.DoneLatch = -1;
        sum += latchDone && scale.DoneLatch != 0 ? stepTenths(Step::Done) : stepTenths(scale.step);
    }
    return sum;
}

bool allAt(const Plant& plant, ScaleRange group, Step state) {
    // An empty group reports false rather than the vacuous true.
    if (group.count() == 0) return false;
    for (int s = group.first; s <= group.last; ++s) {
        if (plant.scales[s].step != state) return false;
    }
    return true;
}

void setGridCell(GridView& grid, int row, int col, const std::string& text) {
    if (row < 0 || col < 0) return;
    // Size only grows, from the larger of the declared size and the rows actually held, so
    // existing cells survive; every row is widened to the same column count.
    const int rows = std::max({grid.rows, row + 1, static_cast<int>(grid.cells.size())});
    const int cols = std::max(grid.cols, col + 1);
    grid.cells.resize(static_cast<std::size_t>(rows));
    for (auto& cells : grid.cells) {
        if (static_cast<int>(cells.size()) < cols) cells.resize(static_cast<std::size_t>(cols));
    }
    grid.rows = rows;
    grid.cols = cols;
    grid.at(row, col) = text;
}

void showBatchTargets(Plant& plant, MimicView& mimic, ScaleRange group, int batch) {
    if (!isPlannedBatch(batch)) return;
    const BatchRecord& planned = plant.planned[batch];
    for (int s = group.first; s <= group.last; ++s) {
        ScaleRecord& scale = plant.scales[s];
        MimicScaleView& view = mimic.scales[s];
        const std::string_view pattern = weightPattern(scale.Pnt);
        // A scale with no planned bin in this batch ends with ShownSet 0 and set value 0 but keeps
        // its previous material name.
        scale.CurBin = 1;
        scale.ShownSet = 0;
        view.setValue.text = formatNumber(0, pattern);

        double total = 0;
        bool shownFirst = false;
        for (int j = 1; j <= std::min(scale.BinCount, kBinsPerScale); ++j) {
            const int bin = binAtPosition(plant, s, j);
            if (bin == 0 || planned.SetKg[bin] <= 0) continue;
            if (!shownFirst) {
                shownFirst = true;
                scale.ShownSet = planned.SetKg[bin];
                view.materialName.text = binName(bin);
                view.setValue.text = formatNumber(planned.SetKg[bin], pattern);
            }
            total += planned.SetKg[bin];
        }
        // A ratio of 0 scales 1:1; set points 1200 and 800 with ratio 0.5 put the gauge at 1000.
        const double gain = scale.GraphRatio != 0 ? scale.GraphRatio : 1.0F;
        view.gaugeValue = total * gain;
        view.gaugeSecondPointer = view.gaugeValue;
    }
}

void clearScaleTargets(Plant& plant, MimicView& mimic) {
    const int scales = std::clamp(plant.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        ScaleRecord& scale = plant.scales[s];
        MimicScaleView& view = mimic.scales[s];
        scale.ShownSet = 0;
        view.gaugeValue = 0;
        view.gaugeSecondPointer = 0;
        view.setBarTopTwips = 4575;
        view.setValue.text = formatNumber(0, weightPattern(scale.Pnt));
        view.materialName.text = letterOf(materialKindOf(scale.SoJa));
    }
    // The material table keeps its heading column and the aggregate working row.
    GridView& table = mimic.materialGrid;
    for (int row : {1, 2, 4}) {
        // Rows the grid does not have are skipped, so unlike setGridCell this never grows the
        // grid.
        if (row >= table.rows) continue;
        for (int col = 1; col < table.cols; ++col) table.at(row, col).clear();
    }
}

std::string wholeText(double value) { return formatNumber(value, "0"); }

}  // namespace kelmar
