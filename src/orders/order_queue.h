#pragma once
// The order queue `Orders`: row 1 is the head order the plant weighs, rows 2
// and 3 the next two, row 4 always empty. The mimic's order grid shows rows 1..3.
#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

/// Queue rows shown on the mimic's order grid.
inline constexpr int kShownOrderRows = 3;
/// Columns of the order grid: design number, name, volume, truck, a hidden
/// column, site, and an empty last column.
inline constexpr int kOrderGridCols = 7;

/// Writes grid row `row` (1..3) from `Orders`[row]: "0000", the name, "0.00",
/// "0000", "", the site, ""; an empty entry shows seven empty cells. Called by
/// the order merge and manual order entry after they change a row.
void drawOrderRow(const Plant& plant, MimicView& mimic, int row);

/// Redraws grid rows 1..3. Called after the queue moves and when the mimic loads.
void drawOrderGrid(const Plant& plant, MimicView& mimic);

/// Moves the queue up one row (`ShiftQueue`): rows 1..3 take every field of the
/// row below, not started; row 4 stays empty; the grid is redrawn. Called by end
/// of batch when the head order's last batch ended with the shipping link and
/// continuous run switched off; the caller then plans the new head when it is
/// not empty.
void ShiftQueue(Plant& plant, MimicView& mimic);

/// Empties the head row (number 0, blank name, no volume or truck, not
/// started) and redraws it. Called by end of batch when the end of the order
/// has been reported to the shipping office, which sends the next order.
void clearHeadOrder(Plant& plant, MimicView& mimic);

}  // namespace kelmar
