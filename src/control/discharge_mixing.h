#pragma once
// Everything that happens to a batch after it is weighed, put together: the
// group steps 8 to 15 of the scales, the mixer loading cycle, the mixer, the
// truck and the end of the batch. The application builds one before the
// weighing sequencer (which hands it steps 8 to 15) and the scan (which runs the
// mixer, truck and loading steps in its fixed order), and gives both a reference.
//
// All sequencing state lives in the plant tables (`plant.mixer`, the scales'
// steps, `GsPhase`, `LastBatch`, `NextOrderPending`, `AwaitTruck`, …), so the
// operator's sequencer reset clears it where it stands.
#include "control/alarms.h"
#include "control/end_of_batch.h"
#include "control/group_steps.h"
#include "control/loading_cycle.h"
#include "control/mixer_phases.h"
#include "control/truck_call.h"
#include "control/weighing_sequencer.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "platform/clock.h"

namespace kelmar {

class DischargeMixing {
public:
    /// Built once by the application before the weighing sequencer; every reference
    /// outlives it. `groups` are the weighing groups the sequencer flags.
    DischargeMixing(Plant& plant, const Clock& clock, IoImage& io, Acquisition& acquisition, Alarms& alarms,
                    WeighingGroups& groups, MimicView& mimic, MainScreenView& mainScreen);
    DischargeMixing(const DischargeMixing&) = delete;
    DischargeMixing& operator=(const DischargeMixing&) = delete;

    /// The scan's steps after the scale pass, in this order: the mixer door captions
    /// and phase, the truck-call timer, the truck picture and bell, the loading cycle
    /// (with the end of batch), the mixer running time.
    void mixerStep() { mixer_.step(); }
    void truckCallTimer() { truck_.callTimer(); }
    void truckStep() { truck_.bellAndPicture(); }
    void loadingStep() { loading_.step(); }
    void mixerRunningTime() { mixer_.runningTime(); }

    /// The parts, for the application's wiring and for tests that drive one of them.
    GroupSteps& groupSteps() { return groupSteps_; }
    EndOfBatch& endOfBatch() { return endOfBatch_; }
    MixerPhases& mixer() { return mixer_; }

private:
    EndOfBatch endOfBatch_;
    GroupSteps groupSteps_;
    MixerPhases mixer_;
    LoadingCycle loading_;
    TruckCall truck_;
};

}  // namespace kelmar
