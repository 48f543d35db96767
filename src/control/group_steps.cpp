#include "control/group_steps.h"

#include "core/alarm_queue.h"
#include "control/discharge_display.h"
#include "control/loading_cycle.h"

namespace kelmar {

namespace {

// The empty check ends once the weight stays within the zero range past this
// time, or at the latest after the second: a scale that never comes back to zero
// (material stuck on the load cell) must not hold the whole plant.
constexpr double kEmptySettleS = 0.5;
constexpr double kEmptyCheckLimitS = 1.5;

}  // namespace

GroupSteps::GroupSteps(Plant& plant, const ScanTime& time, IoImage& io, Acquisition& acquisition, MimicView& mimic,
                       MainScreenView& mainScreen, WeighingGroups& groups, EndOfBatch& endOfBatch)
    : plant_(plant),
      time_(time),
      io_(io),
      acquisition_(acquisition),
      mimic_(mimic),
      mainScreen_(mainScreen),
      groups_(groups),
      endOfBatch_(endOfBatch),
      scale_(plant, time, io) {}

void GroupSteps::step(int scale) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return;
    switch (plant_.scales[scale].step) {
        case Step::Idle:
        case Step::StartBatch:
        case Step::HeldStart:
        case Step::SelectBin:
        case Step::Coarse:
        case Step::ForcedPause:
        case Step::Fine:
        case Step::SettleFeed:
        case Step::TopUp:
        case Step::FinalCheck:
        case Step::OverWeighed:
        case Step::UnderWeighed:
        case Step::ExtraSettle: break;  // the weighing sequencer's own steps
        case Step::Weighed: weighed(scale); break;
        case Step::EarlyHold: earlyHold(); break;
        case Step::DischargeReady:
            // A C.W.A scale waits here until the loading cycle lets it empty into the mixer.
            if (plant_.isGsScale(scale)) {
                dischargeReady(scale);
            } else {
                loadingWithoutAggregateScales(scale);
            }
            break;
        case Step::DischargeReadyNoSet: loadingWithoutAggregateScales(scale); break;  // moved on by the loading cycle
        case Step::DischargeDelay: dischargeDelay(scale); break;
        case Step::FirstDischarge: firstDischarge(scale); break;
        case Step::DischargePause: dischargePause(scale); break;
        case Step::Discharging: discharging(scale); break;
        case Step::EmptyCheck: emptyCheck(scale); break;
        case Step::SettleDischarge: settleDischarge(scale); break;
        case Step::ForcedDischarge: forcedDischarge(scale); break;
        case Step::Done: done(scale); break;
    }
}

// --- Step 8.3: the hold of an early G.S discharge -------------------------------

void GroupSteps::earlyHold() {
    // The aggregates of the next batch wait until the mixer has had the previous
    // load for a while, so that the two never meet in the intermediate bin.
    const MixerState& mixer = plant_.mixer;
    const double hold = plant_.limit(Limit::EarlyHoldS);
    if (hold > 0 && elapsedSeconds(now(), mixer.HoldClock) < hold && mixer.AfterCycle != 0) return;
    // Whatever the hold time, they wait while the cycle moved aside still permits
    // loading: the intermediate bin still empties into the mixer, and aggregates that
    // reached it now would go into the batch before them.
    if (mixer.AfterCycle == static_cast<int>(AfterPhase::CwaDischarge)) return;
    const ScaleRange gs = gsScales(plant_);
    for (int s = gs.first; s <= gs.last; ++s) {
        if (plant_.scales[s].step == Step::EarlyHold) plant_.scales[s].step = Step::DischargeReady;
    }
}

// --- Steps 9 to 14: the discharge ------------------------------------------------

void GroupSteps::dischargeReady(int s) {
    ScaleRecord& scale = plant_.scales[s];
    // A scale switched to manual waits until its alarm is answered.
    if (alarmPending(plant_.AlarmQueue, s, kAlarmNoBin, kAlarmManualMode)) return;
    scale.ModeAlarm = 0;
    MixerState& mixer = plant_.mixer;
    if (plant_.option(Option::LoadAfterGsDone) == 0 && mixer.LoadCycle == 0) {
        mixer.LoadBatchNo = scale.CurBatch;
        mixer.LoadCycle = 1;
        mixer.LoadClock = now();
    }
    scale_.stamp(s);
    scale.step = Step::DischargeDelay;
    scale.DoneLatch = 0;
}

void GroupSteps::dischargeDelay(int s) {
    ScaleRecord& scale = plant_.scales[s];
    const bool gs = plant_.isGsScale(s);
    if (!gs && alarmPending(plant_.AlarmQueue, s, kAlarmCwaDischargeBin, kAlarmManualMode)) return;
    if (scale_.elapsed(s) < scale.DTm) return;
    scale_.row(s)[kDischargeBit] = 1;
    scale.Activity = 3;
    if (!gs) {
        scale_.writeRow(s);
        scale.step = Step::Discharging;
        return;
    }
    mimic_.gsLine.text = "G.S [" + wholeText(scale.CurBatch) + "] 방출중";
    scale_.writeRow(s);
    scale.step = scale.D2M > 0 && scale.D2Tm > 0 ? Step::FirstDischarge : Step::Discharging;
    if (plant_.mixer.IbClock == 0) plant_.mixer.IbClock = now();
}

void GroupSteps::firstDischarge(int s) {
    ScaleRecord& scale = plant_.scales[s];
    if (scale_.weight(s) <= scale.D2M) {
        hidePictures(s);
        scale_.row(s)[kDischargeBit] = 0;
        scale_.row(s)[kBusyBit] = 0;
        scale_.writeRow(s);
        scale_.stamp(s);
        scale.step = Step::DischargePause;
        return;
    }
    vibrate(s);
}

void GroupSteps::dischargePause(int s) {
    ScaleRecord& scale = plant_.scales[s];
    if (scale_.elapsed(s) < scale.D2Tm) return;
    scale_.row(s)[kDischargeBit] = 1;
    scale_.writeRow(s);
    scale.step = Step::Discharging;
    vibrate(s);
}

void GroupSteps::discharging(int s) {
    ScaleRecord& scale = plant_.scales[s];
    if (scale_.weight(s) <= scale.ZeroRange) {
        scale.step = Step::EmptyCheck;
        scale_.stamp(s);
        return;
    }
    vibrate(s);
}

void GroupSteps::emptyCheck(int s) {
    ScaleRecord& scale = plant_.scales[s];
    const double t = scale_.elapsed(s);
    if (!((t > kEmptySettleS && scale_.weight(s) <= scale.ZeroRange) || t >= kEmptyCheckLimitS)) return;
    hidePictures(s);
    scale_.row(s)[kDischargeBit] = 0;
    scale_.row(s)[kBusyBit] = 0;
    scale_.writeRow(s);
    scale.step = Step::SettleDischarge;
    scale_.stamp(s);
}

void GroupSteps::settleDischarge(int s) {
    ScaleRecord& scale = plant_.scales[s];
    if (scale_.elapsed(s) < scale.DAnTm) return;
    // The automatic zero checks the lamp and the zero range itself and stores the offsets.
    (void)acquisition_.autoZero(s);
    scale.step = Step::Done;
}

// Steps 9 and 9.1 of a C.W.A scale: the loading cycle of a batch starts when its G.S
// group discharges. A plant without aggregate scales starts it once its C.W.A group
// is ready to discharge and no cycle runs.
void GroupSteps::loadingWithoutAggregateScales(int s) {
    MixerState& mixer = plant_.mixer;
    if (gsScales(plant_).count() != 0 || mixer.LoadCycle != 0) return;
    mixer.LoadBatchNo = plant_.scales[s].CurBatch;
    mixer.LoadCycle = 1;
    mixer.LoadClock = now();
}

// Step 14.1: the forced pause of a discharge waits for the answer to its alarm. An
// "ALARM GO" given while the mixer door was open resumes the discharge here, once the
// door is shut again.
void GroupSteps::forcedDischarge(int s) {
    ScaleRecord& scale = plant_.scales[s];
    if (!scale.ResumeAwaited || !mixerDoorShut(plant_)) return;
    scale.ResumeAwaited = false;
    BitRow& row = scale_.row(s);
    for (int bit = 1; bit <= 7; ++bit) row[bit] = 0;
    row[kDischargeBit] = 1;
    scale.step = scale.SavedStep;
    scale_.writeRow(s);
}

void GroupSteps::vibrate(int s) {
    // The vibrator (air blow on the C.W.A hoppers) shakes loose the last of the load.
    if (scale_.weight(s) <= plant_.scales[s].VIB && scale_.row(s)[kBusyBit] == 0) {
        scale_.row(s)[kBusyBit] = 1;
        scale_.writeRow(s);
    }
}

void GroupSteps::hidePictures(int s) {
    mimic_.scales[s].feeding = false;
    mimic_.scales[s].discharging = false;
}

}  // namespace kelmar
