#pragma once
// Helpers the discharge, mixing and end-of-batch sequences share: the two scale
// groups and their step sums, and the few mimic displays that more than one of
// them writes (the targets of the next batch, the idle targets, grid cells).
#include <string>

#include "core/plant.h"
#include "core/views.h"

namespace kelmar {

/// Scales first..last of one group; empty when last < first.
struct ScaleRange {
    int first = 1;
    int last = 0;
    int count() const { return last >= first ? last - first + 1 : 0; }
};

/// The aggregate group (scales 1..GsScaleCount) and the cement / water /
/// admixture group (the others up to ScaleCount), kept within the scale table.
ScaleRange gsScales(const Plant& plant);
ScaleRange cwaScales(const Plant& plant);

/// Sum of the steps of a group in tenths (15 is 150). With `latchDone` (option 81)
/// a scale at step 15 latches its `DoneLatch` and a latched scale counts 15
/// whatever its step. Used by the group rules and the loading cycle.
int groupStepSum(Plant& plant, ScaleRange group, bool latchDone);

/// True when every scale of the group is at `state` (false for an empty group).
bool allAt(const Plant& plant, ScaleRange group, Step state);

/// The mixer door is shut: its closed switch is made and nothing drives it open. A C.W.A
/// scale pours into the mixer, so none of its discharge gates may open otherwise.
inline bool mixerDoorShut(const Plant& plant) {
    return plant.panel.input(In::DoorClosed) == 1 && plant.out(Out::DoorOpen) == 0;
}

/// A scale has a set value while the set value shown for it is above 0.
inline bool hasSetValue(const Plant& plant, int scale) { return plant.scales[scale].ShownSet > 0; }

/// Sets cell (row, col) of a mimic grid, growing a grid that the mimic has not laid
/// out yet without losing what it shows.
void setGridCell(GridView& grid, int row, int col, const std::string& text);

/// Prepares the scales of a group for batch `batch`: each shows the name and set
/// point of its first bin with a set point in that batch (0 when none) and the bar
/// graph of all its set points; `CurBin` goes back to 1. Called by the group rules
/// once a group has discharged a batch that is not the last of its order.
void showBatchTargets(Plant& plant, MimicView& mimic, ScaleRange group, int batch);

/// Every scale's set bar at 0, its set value 0 in its decimals and its material
/// letter; the material table's set point rows emptied. Called by the idle display.
void clearScaleTargets(Plant& plant, MimicView& mimic);

/// Text of a whole number ("0" pattern), for batch numbers in the group lines.
std::string wholeText(double value);

}  // namespace kelmar
