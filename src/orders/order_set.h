#pragma once
// Batch planning of the head order: the design's quantities per m³, the split
// of the volume into batches no larger than the mixer, the grading, moisture and
// water corrections, the set points of every batch, and the order and target
// displays of the plant mimic.
#include <functional>
#include <string_view>
#include <vector>

#include "core/alarm_queue.h"
#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "platform/clock.h"

namespace kelmar {

/// What planning needs besides the plant tables. `writeLampRow` writes one
/// keypad lamp row of `plant.panel.Lamp` to the panel (the application passes
/// the I/O image's `TenKeyLedOutPut`); it may be empty when no panel is wired.
struct PlanningContext {
    Plant& plant;
    MimicView& mimic;
    const Clock& clock;
    std::function<void(int row)> writeLampRow;
};

/// The one way planning is asked for: from the stored mix design.
enum class PlanMode { StoredDesign = 1 };

enum class PlanOutcome {
    Planned,        // the head order's batches are in Planned and on the mimic
    UnknownDesign,  // no design row has the order's number: nothing changed
    Refused,        // the order cannot be planned within the tables: nothing planned, the operator is told why
};

/// Why an order was refused; the value is the plant alarm source that shows it.
enum class PlanRefusal {
    CapacityNotPositive = kAlarmCapacityNotPositive,  // the design's mixer capacity is 0 or less
    TooManyBatches = kAlarmTooManyBatches,            // the order needs more batches than Planned holds
    NoVolume = kAlarmNoVolume,                        // the order's volume is 0.00 m³ or less
};

struct PlanReport {
    PlanOutcome outcome = PlanOutcome::UnknownDesign;
    int batchCount = 0;               // batches planned (0 unless Planned)
    PlanRefusal refusal{};            // set when Refused
    std::vector<Error> skipped;       // steps, or parts of steps, that failed and were skipped
};

/// Plans the head order `Orders`[1] (`OrderSet`). Called by the order
/// merge, end of batch, manual order entry, and the moisture / grading and water
/// share entries while the head order is ready and not started. Those callers
/// light lamp row 1 bit 3 and clear the batch summary first; planning clears the
/// lamp bit and writes lamp row 1 when it is done. Callers mark the head order
/// ready to start only when the outcome is `Planned`: after any other outcome
/// `Planned` still holds the previous order's batches.
PlanReport OrderSet(PlanningContext& ctx, PlanMode mode = PlanMode::StoredDesign);

/// Empties the mimic's batch summary (sizes empty, counts "  회"). Called by the
/// callers of `OrderSet` just before they call it.
void clearBatchSummary(MimicView& mimic);

/// Operator text of a refused order, shown on the mimic's alarm message line;
/// empty for a source that is not a planning alarm. Called by planning and by the
/// alarm display when the entry comes first in the alarm queue.
std::string_view planningAlarmText(int source);

}  // namespace kelmar
