#pragma once
// The end of a batch, in the three moments the discharge and mixing sequence
// reaches: when the C.W.A group has weighed batch n and the aggregates of the
// same batch are on their way, the finished record is put together; when the
// mixer reports the batch loaded, it is counted, stored, logged, printed and
// added to the order's totals; and when an order's last batch is weighed, the
// next order is taken up. Once the door opens, the batch's mixing seconds are
// written into its stored row.
#include <functional>

#include "core/plant.h"
#include "core/result.h"
#include "core/views.h"
#include "io/io_image.h"
#include "core/scan_time.h"
#include "records/batch_recorder.h"

namespace kelmar {

/// The order-end message for the shipping office.
inline constexpr const char* kOrderEndMessage = "N";

class EndOfBatch {
public:
    /// Built once by the discharge and mixing sequences; every reference outlives it.
    EndOfBatch(Plant& plant, const ScanTime& time, IoImage& io, MimicView& mimic, MainScreenView& mainScreen);

    /// Builds the finished record Finished[1] of batch `batch` from its Discharged
    /// record and clears the latter. Called by the C.W.A group rule once every C.W.A
    /// scale has weighed the batch and the G.S part of it has been discharged. After
    /// the last batch of an order the next order is taken up at once when the G.S
    /// group is idle, else it is left pending for the G.S group.
    void assembleFinished(int batch, int batchTotal);

    /// Counts, stores, logs and prints the finished batch and adds it to the order's
    /// totals. Called by the loading cycle when the mixer reports the batch loaded,
    /// before mixing starts. A failing store, log or print is logged and the next step
    /// still runs: the batch is counted and its record cleared whatever happened.
    void recordLoadedBatch();

    /// Tells the shipping office that the head order is done (link on) or moves the
    /// queue up and plans the new head order (link off; continuous work plans the
    /// same order again). Called by the group rules after an order's last batch.
    void takeUpNextOrder();

    /// Writes the mixing seconds into the row of the batch last stored ("HCo"), through
    /// the batch writer like the batch itself. Called by the mixer when its door opens.
    /// A row that is not there is left alone.
    Status recordMixingSeconds(double seconds);

    /// The batch writer that stores and logs off the scan; without one (tests of the
    /// sequences) every entry is written at once on the caller's thread. Set by the
    /// application once the writer runs.
    void attachRecorder(BatchRecorder* recorder) { recorder_ = recorder; }

    /// The screens back to waiting for an order. Called when the order queue is empty.
    void showIdle();

private:
    Status hand(BatchEntry entry);
    void stepsOf(const char* what, const std::function<void()>& work);

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
    BatchRecorder* recorder_ = nullptr;
};

}  // namespace kelmar
