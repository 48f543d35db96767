/*
 * Carries out what the order merge asks of the plant. Planning runs through OrderSet with the
 * stored design, lamp rows go to the wired panel writer, and the mimic's order grid, batch summary
 * and scale targets are redrawn from the plant tables.
 */
#include "orders/order_merge_actions.h"

#include "core/composition.h"
#include "core/format.h"
#include "orders/order_queue.h"
#include "orders/order_set.h"

namespace kelmar {

bool PlanningMergeActions::planHeadOrder() {
    PlanningContext ctx{plant_, mimic_, time_, writeLampRow_};
    // Only a Planned outcome counts. An unknown design or a refusal returns false, so the merge
    // blocks the start.
    return OrderSet(ctx, PlanMode::StoredDesign).outcome == PlanOutcome::Planned;
}

void PlanningMergeActions::writeLampRow(int row) {
    // With no panel wired, the writer is empty and the lamp change stays in the plant image only.
    if (writeLampRow_) writeLampRow_(row);
}

void PlanningMergeActions::showOrderRows(int first, int last) {
    for (int row = first; row <= last; ++row) drawOrderRow(plant_, mimic_, row);
}

void PlanningMergeActions::clearBatchSummary() { kelmar::clearBatchSummary(mimic_); }

void PlanningMergeActions::showNoTargets() {
    // Stops at the smaller of the scale count and the mimic's scale rows.
    for (int j = 1; j <= plant_.ScaleCount && j <= kScaleRows; ++j) {
        MimicScaleView& view = mimic_.scales[j];
        view.gaugeValue = 0;
        view.gaugeSecondPointer = 0;
        view.setValue.text = formatNumber(0, weightPattern(plant_.scales[j].Pnt));
        view.materialName.text = letterOf(materialKindOf(plant_.scales[j].SoJa));
    }
    // The material table keeps its heading column and its aggregate working row (row 3).
    GridView& table = mimic_.materialGrid;
    // Rows the grid lacks are skipped, and column 0 is left alone.
    for (int row : {1, 2, 4}) {
        if (row >= table.rows) continue;
        for (int col = 1; col < table.cols; ++col) table.at(row, col).clear();
    }
}

}  // namespace kelmar
