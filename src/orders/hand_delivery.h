#pragma once
// Deliveries batched by hand (the plant on manual after a fault, or a truck loaded
// elsewhere) typed in on the main screen's hand-entry grid: the delivery is split
// into batches as planning splits an order, each batch gets its set values and a
// time (start time plus one batch interval per batch), and each batch is stored
// in the production database marked as hand-entered and printed, or only printed.
//
// Nothing here was weighed: the weighed-value fields of such a batch hold its set
// values, the quantities batched by hand as planned, and every place that shows
// the batch marks it as hand-entered (Sp1 = 1 in the store, the mark on the
// printed line), so a ticket never shows weights that no scale measured.
#include <string>

#include "core/plant.h"
#include "core/views.h"
#include "core/scan_time.h"

namespace kelmar {

/// What the operator typed into the hand-entry grid.
struct DeliveryEntry {
    double designCode = 0;
    std::string designName;  // cell 1, as the grid shows it
    double volume = 0;       // m³, "0.00"
    double truck = 0;
    std::string startTime;   // "hhmm"; empty or "0000" for now
};

enum class DeliveryMode {
    SaveAndPrint,  // "저장/출력"
    PrintOnly,     // "출력"
};

struct DeliveryResult {
    bool processed = false;   // false: unknown design or a delivery that cannot be split; nothing happened
    int batches = 0;
    int firstBatchNo = 0;     // BatchNo of the first and last batch
    int lastBatchNo = 0;
    int failedWrites = 0;     // batches whose row could not be stored (printed all the same)
    std::string nextStartTime;  // "hhmm" the grid's time cell takes: the time after the last batch
};

/// Processes one delivery: batches in Planned's manner, times from the start time (or
/// the tick's time when it is 0) and the carried seconds, set values corrected for grading,
/// moisture and water as planning does, the batch counters advanced, each batch stored
/// with `saveManualRecord` (save mode only) and printed from `printRecord`. The mimic's
/// day totals are shown. Called by the main screen's "저장/출력" and "출력" buttons.
/// `carriedSeconds` is the hand entry's carried seconds ("ss" of the time that
/// follows the last batch, blank before the first delivery); it is read and advanced.
DeliveryResult processDelivery(Plant& plant, const ScanTime& time, MimicView& mimic, const DeliveryEntry& entry,
                               DeliveryMode mode, std::string& carriedSeconds);

/// The time `t` seconds after midnight as "hhmmss", wrapping past midnight.
std::string deliveryClock(double t);

}  // namespace kelmar
