#pragma once
// The mixer: it mixes a loaded batch for its design's mixing time while the
// mixer current is sampled once a second as the batch's slump curve, waits
// until the C.W.A scales have emptied into it and a truck stands ready, opens
// its door, closes it again after the door time and, after an order's last
// batch, calls the next truck. The phase lives in `plant.mixer.MixerPhase`
// (0 idle, 1 mixing, 2 mixed, 3 opening, 4 open, 5 closing) with the other
// stamps of `MixerState`, so the sequencer reset clears it there.
//
// The running time of the mixer motor is kept here too: it is added up while
// the motor runs and stored at the end of work.
#include "control/end_of_batch.h"
#include "control/weighing_sequencer.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

/// Phases of `MixerState::MixerPhase`.
enum class MixerPhase { Idle = 0, Mixing = 1, Mixed = 2, Opening = 3, Open = 4, Closing = 5 };

/// Seconds of mixing the slump curve samples; the rest of the curve is filled flat.
inline constexpr int kSampledMixSeconds = 90;
inline constexpr int kSlumpCurveLength = 100;

/// The mimic's label with the truck number of the batch being delivered.
inline constexpr const char* kTruckNumberLabel = "lblTruckNo";

class MixerPhases {
public:
    /// Built once by the discharge and mixing sequences; every reference outlives it.
    MixerPhases(Plant& plant, const ScanTime& time, IoImage& io, MimicView& mimic, MainScreenView& mainScreen,
                WeighingGroups& groups, EndOfBatch& endOfBatch);

    /// The scan's mixer step: the door captions, then one step of the mixer phase.
    void step();

    /// Starts mixing the batch the loading cycle has just brought in. Called by the
    /// loading cycle when the mixer reports the batch loaded, after it was recorded.
    void startMixing();

    /// The scan's running-time step: the mixer-ready lamp output follows its input,
    /// the running time is added up and shown, and the blades turn while it runs.
    void runningTime();

    /// Seconds since mixing began (since the door opened, once it is open), to a
    /// tenth. Used by the phases themselves, for the stored mixing time, and by tests.
    double mixingSeconds() const;

private:
    void showCaptions();
    void mixing();
    void mixed();
    void opening();
    void open();
    void closing();
    bool mixerEmptied();
    void sampleSlump();
    void setPhase(MixerPhase phase) { plant_.mixer.MixerPhase = static_cast<int>(phase); }
    void writeMixerRow(Out point, int value);
    int input(In point) const;
    double now() const { return time_.seconds; }

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
    WeighingGroups& groups_;
    EndOfBatch& endOfBatch_;

    // The door and motor inputs as the last scan saw them, for the captions that
    // follow their edges; and the scans since the blades last turned.
    int doorClosedBefore_ = 0;
    int doorOpenBefore_ = 0;
    int runningBefore_ = 0;
    int bladeScans_ = 0;
};

}  // namespace kelmar
