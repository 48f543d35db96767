#pragma once
// The mixer loading cycle: once a batch's aggregates are on the belt it waits
// the belt time, then (mixer free, running and shut, and the C.W.A scales
// weighed) permits loading; when the mixer reports the load in, the batch is
// recorded, mixing starts and the C.W.A scales empty into the mixer for the
// loading time; the cycle ends when the intermediate bin reads empty again.
//
// Phases of `plant.mixer.LoadCycle`: 0 idle, 1 belt, 2 awaiting the mixer,
// 3 loading, 4 C.W.A discharging, 5 awaiting the empty bin. When the G.S group
// discharges its next batch early (option 82) a cycle in phase 4 or 5 is moved
// aside into `AfterCycle` (1 and 2 run as phases 4 and 5) so that a new cycle
// can begin. Everything lives in `plant.mixer`; the sequencer reset clears it.
#include <string>

#include "control/end_of_batch.h"
#include "control/mixer_phases.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

enum class LoadPhase { Idle = 0, Belt = 1, AwaitMixer = 2, Loading = 3, CwaDischarge = 4, AwaitEmptyBin = 5 };
enum class AfterPhase { Idle = 0, CwaDischarge = 1, AwaitEmptyBin = 2 };

class LoadingCycle {
public:
    /// Built once by the discharge and mixing sequences; every reference outlives it.
    LoadingCycle(Plant& plant, const ScanTime& time, IoImage& io, MimicView& mimic, EndOfBatch& endOfBatch,
                 MixerPhases& mixer);

    /// The scan's loading step, after the mixer and truck steps: one step of the
    /// loading cycle, then of the cycle moved aside, then the intermediate-bin
    /// indicator is cleared when the bin has emptied.
    void step();

private:
    void belt();
    void awaitMixer();
    void loading();
    // Phase 4 of either cycle: true once the loading time since `since` has run
    // and the loading permission is withdrawn.
    bool loadingTimeOver(double since);
    void watchBelt();
    bool aggregatesIn() const;
    void showCountdown(const std::string& text);
    int input(In point) const;
    double now() const { return time_.seconds; }

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    MimicView& mimic_;
    EndOfBatch& endOfBatch_;
    MixerPhases& mixer_;
    int binEmptyBefore_ = 1;  // the intermediate bin's empty input at the last scan
};

}  // namespace kelmar
