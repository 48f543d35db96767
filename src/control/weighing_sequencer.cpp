#include "control/weighing_sequencer.h"

#include <algorithm>
#include <cmath>

#include "core/alarm_queue.h"
#include "control/dosing_aim.h"
#include "control/group_steps.h"
#include "core/format.h"

namespace kelmar {

namespace {



}  // namespace

WeighingSequencer::WeighingSequencer(Plant& plant, const ScanTime& time, IoImage& io, Alarms& alarms,
                                     MimicView& mimic, MainScreenView& mainScreen, WeighingGroups& groups,
                                     GroupSteps* groupSteps)
    : plant_(plant),
      time_(time),
      io_(io),
      alarms_(alarms),
      mimic_(mimic),
      mainScreen_(mainScreen),
      scale_(plant, time, io),
      groups_(groups),
      groupSteps_(groupSteps) {}

void WeighingSequencer::step(int scale) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return;
    const Step state = plant_.scales[scale].step;
    // Every weighing state works on the batch records of the scale's batch; a
    // batch number outside the tables would be a planning fault, and the scale
    // then waits rather than weigh to a set point that does not exist.
    const bool weighingState = state != Step::Idle && stepTenths(state) < stepTenths(Step::Weighed);
    if (weighingState && !isPlannedBatch(plant_.scales[scale].CurBatch)) return;

    switch (state) {
        case Step::Idle: break;
        case Step::StartBatch: startBatch(scale); break;
        case Step::HeldStart: heldStart(scale); break;
        case Step::SelectBin: selectBin(scale); break;
        case Step::Coarse: coarseFeed(scale); break;
        case Step::ForcedPause: break;  // waits for the answer to its forced-completion alarm
        case Step::Fine: fineFeed(scale); break;
        case Step::SettleFeed: settleFeed(scale); break;
        case Step::TopUp: topUp(scale); break;
        case Step::FinalCheck: finalCheck(scale); break;
        case Step::OverWeighed: awaitWeighAlarm(scale, kAlarmOverWeigh); break;
        case Step::UnderWeighed: awaitWeighAlarm(scale, kAlarmUnderWeigh); break;
        case Step::ExtraSettle: extraSettle(scale); break;
        case Step::Weighed:
        case Step::EarlyHold:
        case Step::DischargeReady:
        case Step::DischargeReadyNoSet:
        case Step::DischargeDelay:
        case Step::FirstDischarge:
        case Step::DischargePause:
        case Step::Discharging:
        case Step::EmptyCheck:
        case Step::SettleDischarge:
        case Step::ForcedDischarge:
        case Step::Done: groupSteps(scale); break;
    }
}

// Steps 8 to 15 are the group rules, the discharge into the belt or the mixer
// and the settling after it: the discharge sequence's, when one is attached.
void WeighingSequencer::groupSteps(int scale) {
    if (groupSteps_ == nullptr) return;
    groupSteps_->step(scale);
    watchDischarge(scale);
}

// A discharge ends only when the scale is back within its zero range. Material that
// hangs in the hopper above the vibrator's weight (an over-filled hopper), or a gate that
// does not open, would hold the scale and its group at that step for good, with nothing
// on the alarm line: once the discharge has run for kDischargeStallS the operator is
// told. The gate stays open and the scale keeps discharging; the alarm goes by itself
// once the scale is empty, "ALARM GO" watches it for another while, and "A' GO RESET"
// counts the discharge as done with what is left on the scale.
void WeighingSequencer::watchDischarge(int s) {
    const ScaleRecord& scale = plant_.scales[s];
    const bool pending = alarmPending(plant_.AlarmQueue, s, kAlarmNoBin, kAlarmDischargeStalled);
    const bool discharging = scale.step == Step::Discharging || scale.step == Step::FirstDischarge;
    if (!discharging) {
        if (pending) alarms_.takeBackWeighAlarm(s, kAlarmNoBin, kAlarmDischargeStalled);
        return;
    }
    // The stamp is the start of the discharge delay (or of the pause of a split discharge).
    if (!pending && scale_.elapsed(s) >= kDischargeStallS) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, kAlarmNoBin, kAlarmDischargeStalled, true});
    }
}

// --- Steps 5, 6, 7, 7.1: check, alarms and recording ------------------------

void WeighingSequencer::finalCheck(int s) {
    ScaleRecord& scale = plant_.scales[s];
    showRate(s);
    if (scale_.elapsed(s) < scale.AnTm) return;
    scale.Activity = 2;

    const double w = scale_.weight(s);
    const bool buzzer = plant_.option(Option::SilentWeighAlarms) != 1;
    BitRow& bits = scale_.row(s);
    if (w > upper(s) && plant_.option(Option::NoOverAlarm) != 1) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, scale.CurBinNo, kAlarmOverWeigh, buzzer});
        showMarker(s, kYellow);
        bits[kBusyBit] = 0;
        bits[kFineBit] = 1;
        scale_.writeRow(s);
        scale.step = Step::OverWeighed;
        return;
    }
    if (w < lower(s) && plant_.option(Option::NoUnderAlarm) != 1) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, scale.CurBinNo, kAlarmUnderWeigh, buzzer});
        showMarker(s, kBlue);
        bits[kBusyBit] = 1;
        bits[kFineBit] = 0;
        scale_.writeRow(s);
        scale.step = Step::UnderWeighed;
        return;
    }
    recordActual(s);
    hideMarker(s);
    nextBin(s);
}

void WeighingSequencer::awaitWeighAlarm(int s, int code) {
    ScaleRecord& scale = plant_.scales[s];
    showRate(s);
    const double w = scale_.weight(s);
    if (w > upper(s)) showMarker(s, kYellow);
    if (w < lower(s)) showMarker(s, kBlue);
    if (w >= lower(s) && w <= upper(s) && plant_.option(Option::AlarmClearsItself) == 1) {
        alarms_.takeBackWeighAlarm(s, scale.CurBinNo, code);
        BitRow& bits = scale_.row(s);
        bits[kBusyBit] = 0;
        bits[kFineBit] = 0;
        scale_.writeRow(s);
    }
    // Only this scale waits on its alarm; the others go on.
    if (alarmPending(plant_.AlarmQueue, s, scale.CurBinNo, code)) return;

    recordActual(s);
    hideMarker(s);
    if (plant_.timer(Timer::ExtraSettleS) > 0) {
        scale_.stamp(s);
        scale.step = Step::ExtraSettle;
        return;
    }
    nextBin(s);
}

void WeighingSequencer::extraSettle(int s) {
    showRate(s);
    if (scale_.elapsed(s) < plant_.timer(Timer::ExtraSettleS)) return;
    recordActual(s);  // replaces the value recorded when the alarm was answered
    hideMarker(s);
    nextBin(s);
}

void WeighingSequencer::nextBin(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.CurBin += 1;
    scale.step = Step::SelectBin;
}

void WeighingSequencer::recordActual(int s) {
    ScaleRecord& scale = plant_.scales[s];
    const int bin = binAtPosition(plant_, s, scale.CurBin);
    if (bin == 0) return;
    const bool gs = plant_.isGsScale(s);
    const BatchRecord& planned = plant_.planned[scale.CurBatch];
    BatchRecord& record = gs ? plant_.planned[scale.CurBatch] : plant_.discharged[scale.CurBatch];

    // The scale weighs cumulatively: this bin's share is the weight less what the
    // bins before it in this batch were recorded at. Bins skipped for want of a
    // set point were not weighed, whatever an earlier batch left in their columns.
    double before = 0;
    for (int j = 1; j < scale.CurBin; ++j) {
        const int earlier = binAtPosition(plant_, s, j);
        if (earlier != 0 && planned.SetKg[earlier] > 0) before += record.ActKg[earlier];
    }
    double actual = roundWith(scale_.weight(s) - before, weightPattern(scale.Pnt));
    if (gs) {
        // An aggregate bin that was fed always counts with at least one division.
        if (actual <= 0) actual = divisionKg(scale);
    } else if (actual < 0) {
        actual = 0;
    }
    record.ActKg[bin] = static_cast<float>(actual);
}

// --- Forced completion ------------------------------------------------------

bool WeighingSequencer::forceComplete(int scale) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return false;
    ScaleRecord& record = plant_.scales[scale];
    // Only a scale weighing a bin can be forced to complete its weighing;
    // a discharging scale is forced through the plant commands.
    if (!isWeighing(record.step)) return false;
    raiseAlarm(plant_.AlarmQueue,
               AlarmEntry{scale, binAtPosition(plant_, scale, record.CurBin), kAlarmForcedWeighing, true});
    BitRow& bits = scale_.row(scale);
    record.SavedOutputs = bits;
    bits.fill(0);
    record.SavedStep = record.step;
    scale_.writeRow(scale);
    record.step = Step::ForcedPause;
    return true;
}

// --- Helpers ----------------------------------------------------------------

double WeighingSequencer::target(int s) const { return cumulativeTarget(s, plant_.scales[s].CurBin); }

double WeighingSequencer::upper(int s) const {
    const double t = target(s);
    return t + t * plant_.scales[s].CurOver / 100.0;
}

double WeighingSequencer::lower(int s) const {
    const double t = target(s);
    return t - t * plant_.scales[s].CurUnder / 100.0;
}

void WeighingSequencer::showRate(int s) {
    const double t = target(s);
    std::string& text = mimic_.scales[s].rate.text;
    if (plant_.option(Option::RateText) == 1 && t > 0) {
        text = formatNumber(scale_.weight(s) / t * 100.0, "0.0") + "%";
    } else {
        text.clear();
    }
}

void WeighingSequencer::showMarker(int s, Colour colour) {
    LabelView& marker = mimic_.scales[s].toleranceMarker;
    marker.visible = true;
    marker.backColour = colour;
}

void WeighingSequencer::hideMarker(int s) { mimic_.scales[s].toleranceMarker.visible = false; }


}  // namespace kelmar
