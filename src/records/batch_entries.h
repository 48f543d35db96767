#pragma once
// The entries the end of batch hands to the batch writer, put together on the scan from
// the plant's finished record and day counters, so that the writer never reads the plant.
#include "core/format.h"
#include "core/plant.h"
#include "records/batch_journal.h"

namespace kelmar {

/// The loaded batch Finished[1] under (WorkDate, DaySerial) with BatchNo: its row as
/// SaveBatchRecord stores it and its day log line with the time `now`. Called by the
/// end of batch once the day counters were advanced.
BatchEntry loadedBatchEntry(Plant& plant, const DateTime& now);

/// The mixing seconds (whole seconds, "HCo") of the batch last stored, (WorkDate,
/// StoredSerial). Called by the end of batch when the mixer door opens.
BatchEntry mixingSecondsEntry(const Plant& plant, double seconds);

}  // namespace kelmar
