// The group rules of steps 8 and 15: when a group has weighed a batch, and when
// it has discharged it. The G.S group decides when the aggregates go onto the
// belt; the C.W.A group finishes the batch record once the aggregates of its
// batch are on their way; at step 15 each group goes on to its next batch, or
// comes to rest after the order's last one and lets the next order be taken up.
#include <algorithm>

#include "core/alarm_queue.h"
#include "control/discharge_display.h"
#include "control/group_steps.h"
#include "control/loading_cycle.h"
#include "control/plant_commands.h"

namespace kelmar {

namespace {

// The G.S bins: gravel 1..5 and sand 6..10; the batch records' values run to bin 30.
constexpr int kGsBins = 10;
constexpr int kBatchBins = 30;

std::string batchText(int batch) { return "[" + wholeText(batch) + "]"; }

}  // namespace

void GroupSteps::weighed(int s) {
    if (plant_.isGsScale(s)) {
        gsWeighed(s);
    } else {
        cwaWeighed(s);
    }
}

// --- Step 8, C.W.A: the batch is weighed -------------------------------------------

void GroupSteps::cwaWeighed(int s) {
    const ScaleRange cwa = cwaScales(plant_);
    if (!allAt(plant_, cwa, Step::Weighed)) return;
    const ScaleRecord& scale = plant_.scales[s];
    const int n = scale.CurBatch;
    if (!isPlannedBatch(n)) return;
    plant_.planned[n].CwaGo = 0;
    groups_.cwa.weighing = false;
    mimic_.cwaLine.text = "C.W.A " + batchText(n) + " 계량완료";

    // Without aggregate scales the batch goes to the discharged records from here.
    if (gsScales(plant_).count() == 0 && plant_.discharged[n].GsGone == 0) moveToDischarged(n, scale.BatchTotal);
    // The cement and water of a batch never reach the mixer before its aggregates:
    // the group waits until the G.S group has discharged the same batch. A batch
    // without aggregates (a grout) is discharged by the G.S group all the same, with
    // nothing on its scales, so the group waits for that discharge, not for weight.
    if (plant_.discharged[n].GsGone == 0) return;

    for (int c = cwa.first; c <= cwa.last; ++c) {
        plant_.scales[c].step = hasSetValue(plant_, c) ? Step::DischargeReady : Step::DischargeReadyNoSet;
    }
    const int batchTotal = scale.BatchTotal;
    endOfBatch_.assembleFinished(n, batchTotal);
    if (n != batchTotal) showBatchTargets(plant_, mimic_, cwa, n + 1);
}

// --- Step 8, G.S: the batch is weighed ----------------------------------------------

void GroupSteps::gsWeighed(int s) {
    const ScaleRange gs = gsScales(plant_);
    if (!allAt(plant_, gs, Step::Weighed)) return;
    const ScaleRecord& scale = plant_.scales[s];
    const int n = scale.CurBatch;
    if (!isPlannedBatch(n)) return;
    // The rule runs every scan while the group waits; the line tells of the end of
    // weighing once, so that what the group waits for next stays readable.
    if (groups_.gs.weighing) mimic_.gsLine.text = "G.S " + batchText(n) + " 계량완료";
    groups_.gs.weighing = false;
    // The C.W.A group may weigh a batch once the G.S group has started it. A batch
    // that gives the G.S scales nothing to feed has no start of feeding: the group has
    // weighed it all the same once it is here. Whether a scale shows a set value does
    // not tell: planning shows the unrounded quantity (0.44 kg of a 1 kg/m³ sand) while
    // the batch's set point, rounded to the scale's division, is 0.
    plant_.planned[n].CwaGo = 1;

    if (plant_.panel.input(In::BeltRunning) == 0) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmBeltStopped, kAlarmNoBin, 0, true});
        return;
    }
    // The belt must be free of an earlier load: the intermediate bin empty with no
    // loading cycle running, or (early discharge) the mixer already loaded.
    const bool beltAlarm = alarmPending(plant_.AlarmQueue, kAlarmBeltStopped, kAlarmNoBin, 0);
    const MixerState& mixer = plant_.mixer;
    const bool binFree = mixer.LoadCycle == 0 && plant_.panel.input(In::BinEmpty) == 1 && !beltAlarm;
    const bool early = plant_.option(Option::EarlyGsDischarge) == 1 && mixer.AfterCycle == 0 &&
                       mixer.LoadCycle > static_cast<int>(LoadPhase::Loading) && !beltAlarm;
    if (!binFree && !early) return;

    if (plant_.panel.lamp(Lamp::Automatic) == 0 && plant_.GsPhase == 1) {
        // Semi-automatic: the operator gives the discharge start.
        plant_.GsPhase = 2;
        mimic_.gsLine.text = "G.S " + batchText(n) + " 방출가능";
        plant_.panel.lamp(Lamp::DischargeStart) = 1;
        mainScreen_.commands[Command::DischargeStart].foreColour = kRed;
        io_.TenKeyLedOutPut(kModeLampRow);
        return;
    }
    if (plant_.panel.lamp(Lamp::DischargeStart) == 1) return;
    startGsDischarge(n, scale.BatchTotal);
}

void GroupSteps::startGsDischarge(int n, int batchTotal) {
    const ScaleRange gs = gsScales(plant_);
    plant_.GsPhase = 3;
    plant_.OperatorGo = false;
    for (int j = gs.first; j <= gs.last; ++j) {
        ScaleRecord& scale = plant_.scales[j];
        if (!scaleInAutomatic(plant_, j) && scale.ModeAlarm == 0 && hasSetValue(plant_, j)) {
            raiseAlarm(plant_.AlarmQueue, AlarmEntry{j, kAlarmNoBin, kAlarmManualMode, true});
            scale.ModeAlarm = -1;
        }
    }

    // A loading cycle that has already loaded the mixer goes on aside, so that a
    // new one can begin for this batch.
    MixerState& mixer = plant_.mixer;
    if (mixer.LoadCycle >= 4) {
        mixer.AfterCycle = mixer.LoadCycle - 3;
        mixer.AfterClock = mixer.LoadClock;
        mixer.LoadCycle = 0;
    }

    moveToDischarged(n, batchTotal);
    for (int j = gs.first; j <= gs.last; ++j) {
        ScaleRecord& scale = plant_.scales[j];
        scale.step = hasSetValue(plant_, j) ? Step::DischargeReady : Step::Done;
        scale.DoneLatch = 0;
        mimic_.scales[j].rate.text.clear();
    }
    if (mixer.AfterCycle >= 1) {
        mixer.HoldClock = mixer.LoadClock;
        for (int j = gs.first; j <= gs.last; ++j) {
            if (plant_.scales[j].step == Step::DischargeReady) plant_.scales[j].step = Step::EarlyHold;
        }
    }
    // The loading cycle of a batch starts when its first G.S scale discharges (step 9).
    // A batch without aggregates has no such scale: its cycle starts here, or the
    // C.W.A group would wait for a loading permission that never comes.
    bool anyDischarges = false;
    for (int j = gs.first; j <= gs.last; ++j) anyDischarges = anyDischarges || plant_.scales[j].step != Step::Done;
    if (!anyDischarges && plant_.option(Option::LoadAfterGsDone) == 0 && mixer.LoadCycle == 0) {
        mixer.LoadBatchNo = n;
        mixer.LoadCycle = 1;
        mixer.LoadClock = now();
    }
    if (n != batchTotal) showBatchTargets(plant_, mimic_, gs, n + 1);

    plant_.panel.lamp(Lamp::DischargeStart) = 0;
    mainScreen_.commands[Command::DischargeStart].foreColour = kGrey;
    io_.TenKeyLedOutPut(kModeLampRow);
}

void GroupSteps::moveToDischarged(int n, int batchTotal) {
    BatchRecord& planned = plant_.planned[n];
    BatchRecord& discharged = plant_.discharged[n];
    for (int b = 1; b <= kBatchBins; ++b) {
        discharged.SetKg[b] = planned.SetKg[b];
        discharged.SetKgB[b] = planned.SetKgB[b];
        discharged.AuxKg[b] = planned.AuxKg[b];
    }
    for (int b = 1; b <= kGsBins; ++b) {
        const float actual = planned.ActKg[b];
        discharged.ActKg[b] = actual < 0 || planned.SetKg[b] == 0 ? 0.0F : actual;
    }
    discharged.GsGone = 1;
    for (int b = 1; b <= kGsBins; ++b) {
        planned.ActKg[b] = 0;
        planned.SetKg[b] = 0;
    }
    for (int b = 1; b <= kBatchBins; ++b) {
        planned.AuxKg[b] = 0;
        planned.SetKgB[b] = 0;
    }
    discharged.PrD = planned.PrD;
    discharged.PTm = planned.PTm;
    discharged.TimeTexts = planned.TimeTexts;
    discharged.SN = planned.SN;
    discharged.Tp = planned.Tp;
    discharged.Na = planned.Na;
    discharged.M3 = planned.M3;
    discharged.CN = planned.CN;
    discharged.MOS = planned.MOS;
    discharged.Moisture = planned.Moisture;
    discharged.LpG = planned.LpG;
    discharged.LpS = planned.LpS;
    discharged.MOS2 = planned.MOS2;
    discharged.LpG2 = planned.LpG2;
    discharged.LpS2 = planned.LpS2;
    discharged.Site = planned.Site;
    discharged.OrderText2 = planned.OrderText2;
    discharged.LimitCopy = planned.LimitCopy;
    discharged.CCt = wholeText(n) + wholeText(batchTotal);
}

// --- Step 15: the scale is done with its batch ---------------------------------------

void GroupSteps::done(int s) {
    plant_.scales[s].Activity = 0;
    if (plant_.isGsScale(s)) {
        if (plant_.mixer.IbClock > 0) intermediateBinCheck(s);
        gsDone(s);
    } else {
        cwaDone(s);
    }
}

void GroupSteps::intermediateBinCheck(int s) {
    MixerState& mixer = plant_.mixer;
    if (elapsedSeconds(now(), mixer.IbClock) < plant_.limit(Limit::BinFullS)) return;
    mixer.IbClock = 0;
    mimic_.intermediateBinCount.text = wholeText(plant_.scales[s].CurBatch);
    mimic_.intermediateBinFull = true;
}

void GroupSteps::gsDone(int s) {
    ScaleRecord& scale = plant_.scales[s];
    const ScaleRange gs = gsScales(plant_);
    const bool onTheirOwn = plant_.option(Option::ScalesOnTheirOwn) == 1;
    const bool groupDone = groupStepSum(plant_, gs, onTheirOwn) == stepTenths(Step::Done) * gs.count();
    MixerState& mixer = plant_.mixer;
    if (groupDone && plant_.option(Option::LoadAfterGsDone) == 1 && mixer.LoadCycle == 0) {
        mixer.LoadBatchNo = scale.CurBatch;
        mixer.LoadCycle = 1;
        mixer.LoadClock = now();
    }

    if (onTheirOwn) {
        if (scale.CurBatch < scale.BatchTotal) {
            scale.CurBatch += 1;
            scale.CurBin = 1;
            scale.step = Step::StartBatch;
        } else {
            scale.step = Step::Idle;
            scale.CurBatch = 1;
            scale.CurBin = 1;
            // The order's last batch was waiting for the G.S group to come to rest.
            // Done counts a scale latched at step 15 as finished, but a scale still
            // standing at 15 in this scan has yet to come to rest: taken up now, the
            // next order's batch count would send it on alone to a batch its group
            // never weighs, and the rest of the group would never be started. The
            // last scale to come to rest takes the next order up.
            if (groupDone && plant_.NextOrderPending && allAt(plant_, gs, Step::Idle)) {
                plant_.NextOrderPending = false;
                endOfBatch_.takeUpNextOrder();
            }
        }
    } else if (groupDone) {
        mimic_.gsLine.text = "G.S 방출완료";
        groups_.gs.weighing = false;
        if (scale.CurBatch < scale.BatchTotal) {
            mimic_.gsLine.text = "G.S 계량가능";
            for (int j = gs.first; j <= gs.last; ++j) {
                plant_.scales[j].CurBatch += 1;
                plant_.scales[j].CurBin = 1;
                plant_.scales[j].step = Step::StartBatch;
            }
        } else {
            mimic_.gsLine.text = "G.S 계량대기";
            for (int j = gs.first; j <= gs.last; ++j) {
                plant_.scales[j].step = Step::Idle;
                plant_.scales[j].CurBatch = 1;
                plant_.scales[j].CurBin = 1;
            }
            if (plant_.NextOrderPending) {
                plant_.NextOrderPending = false;
                endOfBatch_.takeUpNextOrder();
            }
        }
    }
    if (plant_.GsPhase == 3) plant_.GsPhase = 0;
}

void GroupSteps::cwaDone(int s) {
    const ScaleRange cwa = cwaScales(plant_);
    const MixerState& mixer = plant_.mixer;
    const bool orderDone = mixer.OrderDone == 1;

    if (plant_.option(Option::ScalesOnTheirOwn) == 1) {
        (void)groupStepSum(plant_, cwa, true);  // latches this scale as done
        if (plant_.NextOrderPending) return;
        ScaleRecord& scale = plant_.scales[s];
        if (orderDone) {
            scale.step = Step::Idle;
            scale.CurBatch = 1;
            scale.CurBin = 1;
            if (nextOrderStarted()) scale.step = Step::StartBatch;
        } else {
            scale.step = Step::StartBatch;
            scale.CurBatch += 1;
            scale.CurBin = 1;
        }
        showCwaReadiness();
        return;
    }

    if (groupStepSum(plant_, cwa, false) != stepTenths(Step::Done) * cwa.count()) return;
    mimic_.cwaLine.text = "C.W.A " + batchText(plant_.scales[cwa.first].CurBatch) + "방출완료";
    groups_.cwa.weighing = false;
    const bool pending = plant_.NextOrderPending;
    const int lastGsBatch = plant_.GsScaleCount >= 1 ? plant_.scales[gsScales(plant_).last].CurBatch : 0;
    for (int c = cwa.first; c <= cwa.last; ++c) {
        ScaleRecord& scale = plant_.scales[c];
        scale.CurBin = 1;
        if (pending && !orderDone) {
            scale.CurBatch = lastGsBatch + 1;
            scale.step = Step::StartBatch;
        } else if (!pending && !orderDone) {
            scale.CurBatch += 1;
            scale.step = Step::StartBatch;
        } else {
            scale.CurBatch = 1;
            scale.step = Step::Idle;
        }
    }
    if (pending && orderDone) mimic_.cwaLine.text = "C.W.A 계량가능";
    // The next order may already have been started while this group was still
    // emptying the last batch of the one before: it joins in now.
    if (!pending && orderDone && nextOrderStarted()) {
        for (int c = cwa.first; c <= cwa.last; ++c) plant_.scales[c].step = Step::StartBatch;
    }
    showCwaReadiness();
}

// The next order has been planned and started while this group was still emptying
// the last batch of the one before. A next order whose batches have nothing for this
// group (only aggregates) shows no set value here, but its batches still need this
// group's discharge and the loading cycle it waits for: the operator's start counts.
// The start marks the order as started; a lit weighing-start lamp then asks for the
// start of a later batch (semi-automatic), not for the order's: the group joins all
// the same, or it would stay at rest while the G.S group weighed on without it.
bool GroupSteps::nextOrderStarted() const {
    const OrderEntry& head = plant_.orders[1];
    if (head.SN > 0 && !head.Started.empty()) return true;
    return plant_.panel.lamp(Lamp::WeighingStart) == 0 && anyCwaSetValue();
}

bool GroupSteps::anyCwaSetValue() const {
    const ScaleRange cwa = cwaScales(plant_);
    for (int c = cwa.first; c <= cwa.last; ++c) {
        if (hasSetValue(plant_, c)) return true;
    }
    return false;
}

void GroupSteps::showCwaReadiness() {
    // Shown once the whole group is at rest: whether an order waits to be weighed.
    const ScaleRange cwa = cwaScales(plant_);
    if (groupStepSum(plant_, cwa, false) != 0) return;
    mimic_.cwaLine.text = plant_.orders[1].SN > 0 ? "C.W.A 계량가능" : "C.W.A 계량대기";
}

}  // namespace kelmar
