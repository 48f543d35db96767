#pragma once
// The weighing sequence of each scale: for every bin of the batch in turn it
// opens the gate in coarse feed, changes to fine feed and jogging near the
// target, stops ahead of it by the free fall, lets the scale settle, checks the
// weight against the bin's tolerances and records what was weighed. Each scale
// runs its own state machine over `Step`; the scan advances it by at most one
// state per scale. The aggregate group (G.S) gives the cement / water /
// admixture group (C.W.A) its start permission for each batch, so the mixer
// never receives a C.W.A charge before the aggregates of the same batch.
#include "control/scale_io.h"
#include "control/alarms.h"
#include "control/dosing_aim.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

class GroupSteps;

/// The weighing state of one scale group: set while the group feeds a batch; the
/// scan blinks the feeding pictures of the group's scales with the counter (1..30).
struct GroupState {
    bool weighing = false;
    int blink = 0;
};

struct WeighingGroups {
    GroupState gs;   // aggregate scales 1..GsScaleCount
    GroupState cwa;  // the other scales
};

/// The dosing row every bin is dosed with; rows 2..6 are the weight steps kept and
/// shown by the dosing screen only.
inline constexpr int kDosingRowInUse = 1;

/// Seconds from the start of a scale's discharge after which a scale not yet back within
/// its zero range raises "방출 미완료" (the usual hopper empties in well under half of it).
inline constexpr double kDischargeStallS = 60.0;

/// True for a batch number that has a row in the batch tables.
inline bool isPlannedBatch(int batch) { return OneBased<BatchRecord, kPlannedRows>::contains(batch); }

/// Bin number (1..35) at position `position` (1..7) of a scale's bin list, 0 when
/// the position is empty. Used by the sequences and by tests.
int binAtPosition(const Plant& plant, int scale, int position);

class WeighingSequencer {
public:
    /// Built once by the application; every reference outlives the sequencer.
    /// `groupSteps` takes steps 8 to 15 (the group rules and the discharge); without
    /// it a scale that has finished weighing stays in its state and nothing is
    /// discharged (the weighing-only rigs of the tests).
    WeighingSequencer(Plant& plant, const ScanTime& time, IoImage& io, Alarms& alarms, MimicView& mimic,
                      MainScreenView& mainScreen, WeighingGroups& groups, GroupSteps* groupSteps = nullptr);

    /// The scan's scale pass: one step of the sequence of `scale`, chosen by its
    /// `Step`. Scales are visited in ascending order, each once per scan.
    void step(int scale);

    /// A scale's stop input rose while it feeds (steps 3, 4, 4.5, 4.6): the
    /// forced-completion alarm is queued, the outputs are saved and cleared, and
    /// the scale pauses in step 3.3 until the alarm is answered. Called by the
    /// keypad pass; returns false and does nothing in any other step.
    bool forceComplete(int scale);

    /// Cumulative target of the bins at positions 1..`position` in the scale's
    /// current batch: the weight the scale must show when that bin is done.
    double cumulativeTarget(int scale, int position) const;

    /// The weighing flags and blink counters of both groups; the scan blinks with
    /// them and the discharge sequence clears the flags when a group is done.
    WeighingGroups& groups() { return groups_; }
    const WeighingGroups& groups() const { return groups_; }

private:
    void startBatch(int s);
    void heldStart(int s);
    void selectBin(int s);
    void coarseFeed(int s);
    void fineFeed(int s);
    void settleFeed(int s);
    void topUp(int s);
    void topUpToTarget(int s);
    /// The scale reads its full scale: no more may be fed, whatever the target.
    bool atFullScale(int s) const;
    void shutFeed(int s, Step next);
    void finalCheck(int s);
    void awaitWeighAlarm(int s, int code);
    void extraSettle(int s);
    void groupSteps(int s);
    void watchDischarge(int s);

    bool startConditionsMet(int s, int position, double weight);
    void startFeeding(int s);
    void recordActual(int s);
    void nextBin(int s);
    void jog(int s);
    void showRate(int s);
    void showMarker(int s, Colour colour);
    void hideMarker(int s);

    double upper(int s) const;
    double lower(int s) const;
    double target(int s) const;
    int firstPositionWithSetPoint(int s) const;
    bool cwaGo(int s) const;

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    Alarms& alarms_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
    ScaleIo scale_;  // each scale's output row, step clock and weight
    WeighingGroups& groups_;
    GroupSteps* const groupSteps_;
    // Per scale, what a scale that aims at its set point measures while it feeds, for
    // sizing its top-up jogs.
    OneBased<TopUpState, kScaleRows> topUps_{};
};

}  // namespace kelmar
