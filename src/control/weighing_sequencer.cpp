#include "control/weighing_sequencer.h"

#include <algorithm>
#include <cmath>

#include "control/alarm_queue.h"
#include "control/group_steps.h"
#include "core/format.h"

namespace kelmar {

namespace {

constexpr int kOptionNoUnderAlarm = 78;
constexpr int kOptionNoOverAlarm = 79;
constexpr int kOptionSilentWeighAlarms = 80;
constexpr int kOptionAlarmClearsItself = 84;
constexpr int kOptionRateText = 92;
constexpr int kTimerExtraSettle = 20;

// The free fall learned after an over-weigh grows by 30 %, after an under-weigh shrinks by 30 %.
constexpr double kNakGrowth = 1.3;
constexpr double kNakShrink = 0.3;

int decimalsOf(int pnt) { return pnt == 0 ? 0 : pnt == 1 ? 1 : 2; }

}  // namespace

WeighingSequencer::WeighingSequencer(Plant& plant, const Clock& clock, IoImage& io, Alarms& alarms,
                                     MimicView& mimic, MainScreenView& mainScreen, WeighingGroups& groups,
                                     GroupSteps* groupSteps)
    : plant_(plant),
      clock_(clock),
      io_(io),
      alarms_(alarms),
      mimic_(mimic),
      mainScreen_(mainScreen),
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
    if (groupSteps_ != nullptr) groupSteps_->step(scale);
}

// --- Steps 3, 4, 4.5, 4.6: feeding ----------------------------------------

void WeighingSequencer::coarseFeed(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    const double w = weight(s);
    if (w + scale.CurMige + scale.CurNak >= target(s) || w >= lower(s)) {
        BitRow& bits = row(s);
        bits[kFineBit] = 1;
        bits[kCoarseBit] = 0;
        bits[kFeedGateBit] = 0;
        writeRow(s);
        stamp(s);
        scale.step = Step::Fine;
    }
}

void WeighingSequencer::fineFeed(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    showRate(s);
    jog(s);
    const double w = weight(s);
    if (w + scale.CurNak >= target(s) || w >= lower(s)) {
        BitRow& bits = row(s);
        bits[kFineBit] = 0;
        bits[kCoarseBit] = 0;
        bits[kFeedGateBit] = 0;
        writeRow(s);
        stamp(s);
        scale.step = Step::SettleFeed;
    }
}

void WeighingSequencer::settleFeed(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    showRate(s);
    if (elapsed(s) < scale.AnTm) return;

    const double w = weight(s);
    if (scale.AutoNak == 1) {
        // Learn the free fall of this bin from how the feed ended; the learned
        // value is kept in memory and stored at the end of work.
        float& nak = plant_.dosingSteps[kDosingRowInUse].Nak[scale.CurBinNo];
        const std::string_view pattern = weightPattern(scale.Pnt);
        if (w > upper(s)) {
            nak = static_cast<float>(roundWith(static_cast<double>(nak) * kNakGrowth, pattern));
        }
        if (w < lower(s)) {
            const double shrunk = nak - static_cast<double>(nak) * kNakShrink;
            if (shrunk > 0) nak = static_cast<float>(roundWith(shrunk, pattern));
        }
    }

    BitRow& bits = row(s);
    if (!(w > upper(s)) && w < lower(s)) {
        // Short of the target: top up by jogging.
        bits[kFineBit] = 1;
        bits[kCoarseBit] = 0;
        bits[kFeedGateBit] = 1;
        writeRow(s);
        stamp(s);
        scale.step = Step::TopUp;
        return;
    }
    bits[kFineBit] = 0;
    bits[kCoarseBit] = 0;
    bits[kFeedGateBit] = 0;
    writeRow(s);
    stamp(s);
    scale.step = Step::FinalCheck;
}

void WeighingSequencer::topUp(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 1;
    showRate(s);
    jog(s);
    if (weight(s) + scale.CurNak >= target(s)) {
        BitRow& bits = row(s);
        bits[kFineBit] = 0;
        bits[kCoarseBit] = 0;
        bits[kFeedGateBit] = 0;
        writeRow(s);
        stamp(s);
        scale.step = Step::FinalCheck;
    }
}

void WeighingSequencer::jog(int s) {
    ScaleRecord& scale = plant_.scales[s];
    BitRow& bits = row(s);
    const double sinceStamp = elapsed(s);
    if (bits[kFeedGateBit] == 1 && sinceStamp >= scale.CurJOn) {
        bits[kFeedGateBit] = 0;
        writeRow(s);
        stamp(s);
    } else if (bits[kFeedGateBit] == 0 && sinceStamp >= scale.CurJOff) {
        bits[kFeedGateBit] = 1;
        writeRow(s);
        stamp(s);
    }
}

// --- Steps 5, 6, 7, 7.1: check, alarms and recording ------------------------

void WeighingSequencer::finalCheck(int s) {
    ScaleRecord& scale = plant_.scales[s];
    showRate(s);
    if (elapsed(s) < scale.AnTm) return;
    scale.Activity = 2;

    const double w = weight(s);
    const bool buzzer = plant_.option(kOptionSilentWeighAlarms) != 1;
    BitRow& bits = row(s);
    if (w > upper(s) && plant_.option(kOptionNoOverAlarm) != 1) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, scale.CurBinNo, kAlarmOverWeigh, buzzer});
        showMarker(s, kYellow);
        bits[kBusyBit] = 0;
        bits[kFineBit] = 1;
        writeRow(s);
        scale.step = Step::OverWeighed;
        return;
    }
    if (w < lower(s) && plant_.option(kOptionNoUnderAlarm) != 1) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, scale.CurBinNo, kAlarmUnderWeigh, buzzer});
        showMarker(s, kBlue);
        bits[kBusyBit] = 1;
        bits[kFineBit] = 0;
        writeRow(s);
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
    const double w = weight(s);
    if (w > upper(s)) showMarker(s, kYellow);
    if (w < lower(s)) showMarker(s, kBlue);
    if (w >= lower(s) && w <= upper(s) && plant_.option(kOptionAlarmClearsItself) == 1) {
        alarms_.takeBackWeighAlarm(s, scale.CurBinNo, code);
        BitRow& bits = row(s);
        bits[kBusyBit] = 0;
        bits[kFineBit] = 0;
        writeRow(s);
    }
    // Only this scale waits on its alarm; the others go on.
    if (alarmPending(plant_.AlarmQueue, s, scale.CurBinNo, code)) return;

    recordActual(s);
    hideMarker(s);
    if (plant_.timer(kTimerExtraSettle) > 0) {
        stamp(s);
        scale.step = Step::ExtraSettle;
        return;
    }
    nextBin(s);
}

void WeighingSequencer::extraSettle(int s) {
    showRate(s);
    if (elapsed(s) < plant_.timer(kTimerExtraSettle)) return;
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
    double actual = roundWith(weight(s) - before, weightPattern(scale.Pnt));
    if (gs) {
        // An aggregate bin that was fed always counts with at least one division.
        if (actual <= 0) {
            const int division = scale.Enkg > 0 ? scale.Enkg : 1;
            actual = division / std::pow(10.0, decimalsOf(scale.Pnt));
        }
    } else if (actual < 0) {
        actual = 0;
    }
    record.ActKg[bin] = static_cast<float>(actual);
}

// --- Forced completion ------------------------------------------------------

bool WeighingSequencer::forceComplete(int scale) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return false;
    ScaleRecord& record = plant_.scales[scale];
    // Only a scale that is feeding can be forced to complete its weighing;
    // a discharging scale is forced through the plant commands.
    switch (record.step) {
        case Step::Coarse:
        case Step::Fine:
        case Step::SettleFeed:
        case Step::TopUp: break;
        case Step::Idle:
        case Step::StartBatch:
        case Step::HeldStart:
        case Step::SelectBin:
        case Step::ForcedPause:
        case Step::FinalCheck:
        case Step::OverWeighed:
        case Step::UnderWeighed:
        case Step::ExtraSettle:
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
        case Step::Done: return false;
    }
    raiseAlarm(plant_.AlarmQueue,
               AlarmEntry{scale, binAtPosition(plant_, scale, record.CurBin), kAlarmForcedWeighing, true});
    BitRow& bits = row(scale);
    record.SavedOutputs = bits;
    bits.fill(0);
    record.SavedStep = record.step;
    writeRow(scale);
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
    if (plant_.option(kOptionRateText) == 1 && t > 0) {
        text = formatNumber(weight(s) / t * 100.0, "0.0") + "%";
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

BitRow& WeighingSequencer::row(int s) { return plant_.outputImage[plant_.scales[s].OutRow]; }

void WeighingSequencer::writeRow(int s) { io_.Io192OutPut(plant_.scales[s].OutRow); }

void WeighingSequencer::stamp(int s) { plant_.scales[s].StepClock = clock_.secondsSinceMidnight(); }

double WeighingSequencer::elapsed(int s) const {
    return elapsedSeconds(clock_.secondsSinceMidnight(), plant_.scales[s].StepClock);
}

double WeighingSequencer::weight(int s) const { return plant_.Weights[s]; }

}  // namespace kelmar
