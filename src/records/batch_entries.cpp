/*
 * Turns the plant's finished batch and its mixing time into journal entries, so the batch writer
 * can store them without touching the plant.
 */
#include "records/batch_entries.h"

#include "core/format.h"
#include "records/batch_log.h"
#include "records/production_store.h"

namespace kelmar {

BatchEntry loadedBatchEntry(Plant& plant, const DateTime& now) {
    BatchEntry entry;
    entry.kind = BatchEntry::Kind::Batch;
    entry.workDate = plant.WorkDate;
    entry.serial = plant.DaySerial;
    entry.batchNo = plant.BatchNo;
    entry.volumeM3 = decimalOf(plant.finished[1].M3);
    entry.row = batchRow(plant);
    entry.logLine = batchLogBytes(plant, now);
    return entry;
}

BatchEntry mixingSecondsEntry(const Plant& plant, double seconds) {
    BatchEntry entry;
    entry.kind = BatchEntry::Kind::MixingSeconds;
    entry.workDate = plant.WorkDate;
    entry.serial = plant.StoredSerial;
    // The batch number is StoredSerial passed through roundWith with "0", which ties the entry to
    // the batch last stored, not the one now loading.
    entry.batchNo = static_cast<long long>(roundWith(plant.StoredSerial, "0"));
    entry.row.set("HCo", formatNumber(seconds, "0"));
    return entry;
}

}  // namespace kelmar
