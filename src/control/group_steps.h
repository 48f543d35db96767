#pragma once
// Steps 8 to 15 of every scale: what a scale does once it has weighed its part
// of a batch. The scales of a group wait for each other at step 8; the
// aggregate group (G.S) then discharges onto the belt as soon as the belt runs
// and the intermediate bin is free (in semi-automatic mode only on the
// operator's discharge start), and the cement / water / admixture group (C.W.A)
// waits until the aggregates of its batch are on their way before its batch is
// finished and it waits for the loading cycle to let it empty into the mixer.
// Each scale then discharges (in two parts when a split is set), checks that
// it is empty, settles, is zeroed when AUTO ZERO is on and, at step 15, goes on
// to the next batch with its group (or by itself with option 81).
//
// The weighing sequencer hands these steps over through its dispatch; the scan
// visits every scale once per scan in ascending order.
#include "control/scale_io.h"
#include "control/end_of_batch.h"
#include "control/weighing_sequencer.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "core/scan_time.h"

namespace kelmar {

class GroupSteps {
public:
    /// Built once by the discharge and mixing sequences; every reference outlives it.
    GroupSteps(Plant& plant, const ScanTime& time, IoImage& io, Acquisition& acquisition, MimicView& mimic,
               MainScreenView& mainScreen, WeighingGroups& groups, EndOfBatch& endOfBatch);

    /// One step of `scale` in steps 8 to 15, by its `Step`; nothing in the weighing
    /// steps. Called by the weighing sequencer's dispatch in the scan's scale pass.
    void step(int scale);

private:
    // The group rules (group_rules.cpp).
    void weighed(int s);
    void cwaWeighed(int s);
    void gsWeighed(int s);
    void startGsDischarge(int batch, int batchTotal);
    void moveToDischarged(int batch, int batchTotal);
    void done(int s);
    void gsDone(int s);
    void cwaDone(int s);
    void intermediateBinCheck(int s);
    bool anyCwaSetValue() const;
    void showCwaReadiness();

    // The discharge of one scale (group_steps.cpp).
    void earlyHold();
    void dischargeReady(int s);
    void dischargeDelay(int s);
    void firstDischarge(int s);
    void dischargePause(int s);
    void discharging(int s);
    void emptyCheck(int s);
    void settleDischarge(int s);
    void forcedDischarge(int s);
    void loadingWithoutAggregateScales(int s);
    bool nextOrderStarted() const;
    void vibrate(int s);
    void hidePictures(int s);

    double now() const { return time_.seconds; }

    Plant& plant_;
    const ScanTime& time_;
    IoImage& io_;
    Acquisition& acquisition_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
    WeighingGroups& groups_;
    EndOfBatch& endOfBatch_;
    ScaleIo scale_;  // each scale's output row, step clock and weight
};

}  // namespace kelmar
