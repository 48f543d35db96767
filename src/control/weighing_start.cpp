// How a scale starts: the start of a batch, the choice of its next bin and the
// conditions that bin must meet before its gate opens, and the targets the
// sequence weighs to.
#include <algorithm>

#include "control/moisture_probes.h"
#include "core/alarm_queue.h"
#include "control/dosing_aim.h"
#include "control/output_sink.h"
#include "control/weighing_sequencer.h"
#include "core/composition.h"
#include "core/format.h"

namespace kelmar {

namespace {


std::string batchText(int batch) { return formatNumber(batch, "0"); }

}  // namespace

int binAtPosition(const Plant& plant, int scale, int position) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return 0;
    const ScaleRecord& record = plant.scales[scale];
    if (position < 1 || position > std::min(record.BinCount, kBinsPerScale)) return 0;
    const int within = record.BinList[position];
    if (within <= 0) return 0;
    const int bin = firstBinOf(materialKindOf(record.SoJa)) + within - 1;
    return OneBased<BinRecord, kBinCount>::contains(bin) ? bin : 0;
}

// --- Step 1, 1.1: the start of a batch -------------------------------------

void WeighingSequencer::startBatch(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 0;
    mimic_.scales[s].rate.text.clear();
    scale_.row(s).fill(0);
    // A C.W.A scale waits until the G.S group has started the same batch.
    if (plant_.isGsScale(s) || cwaGo(s)) scale.step = Step::SelectBin;
    scale_.writeRow(s);
}

void WeighingSequencer::heldStart(int s) {
    ScaleRecord& scale = plant_.scales[s];
    scale.Activity = 0;
    if (plant_.panel.lamp(Lamp::WeighingStart) == 0) scale.step = Step::SelectBin;
}

// --- Step 2: select the next bin and check the start conditions ------------

void WeighingSequencer::selectBin(int s) {
    ScaleRecord& scale = plant_.scales[s];
    BatchRecord& planned = plant_.planned[scale.CurBatch];
    scale.Activity = 1;
    scale.PreviousOrder = false;  // the scale has begun a batch of the order planned last
    if (const int current = binAtPosition(plant_, s, scale.CurBin)) planned.ActKg[current] = 0;

    int position = 0;
    int bin = 0;
    const int last = std::min(scale.BinCount, kBinsPerScale);
    for (int j = std::max(scale.CurBin, 1); j <= last; ++j) {
        const int b = binAtPosition(plant_, s, j);
        if (b != 0 && planned.SetKg[b] > 0) {
            position = j;
            bin = b;
            break;
        }
    }

    BitRow& bits = scale_.row(s);
    if (bin == 0) {
        // Nothing more to weigh in this batch: the scale waits for its group.
        bits.fill(0);
        scale.step = Step::Weighed;
        scale.Activity = cumulativeTarget(s, scale.CurBin) != 0 ? 2 : 0;
        scale_.writeRow(s);
        if (const auto worst = worstBinErrorPct(plant_, s)) mimic_.scales[s].lastError.text = worstErrorText(worst);
        return;
    }

    mimic_.scales[s].materialName.text = binName(bin);
    scale.CurBin = position;
    bits[1] = position & 1;
    bits[2] = (position & 2) / 2;
    bits[3] = (position & 4) / 4;
    bits[kBusyBit] = 1;
    setFeedBits(bits, Feed::Coarse);
    const BinRecord& binRecord = plant_.bins[bin];
    scale.CurOver = binRecord.OverRange;
    scale.CurUnder = binRecord.UnderRange;
    scale.CurBinNo = bin;

    // Every bin is dosed with the first row; the weight-step rows are the dosing
    // screen's only.
    const DosingStep& dosing = plant_.dosingSteps[kDosingRowInUse];
    scale.CurMige = dosing.Mige[bin];
    scale.CurNak = dosing.Nak[bin];
    scale.CurJOn = dosing.JOn[bin];
    scale.CurJOff = dosing.JOff[bin];

    const double targetKg = cumulativeTarget(s, position);
    scale.ShownSet = static_cast<float>(targetKg);
    mimic_.scales[s].setValue.text = alignRight(formatNumber(targetKg, weightPattern(scale.Pnt)), "@@@@@");

    if (!startConditionsMet(s, position, scale_.weight(s))) {
        bits.fill(0);
        scale_.writeRow(s);
        return;
    }
    startFeeding(s);
    scale_.writeRow(s);
}

bool WeighingSequencer::startConditionsMet(int s, int position, double weightKg) {
    ScaleRecord& scale = plant_.scales[s];
    const bool gs = plant_.isGsScale(s);
    const bool firstBin = position == firstPositionWithSetPoint(s);

    // Semi-automatic: every batch after the first waits for the operator's start.
    if (plant_.panel.lamp(Lamp::Automatic) == 0 && !plant_.OperatorGo && gs && scale.CurBatch > 1 && firstBin) {
        plant_.panel.lamp(Lamp::WeighingStart) = 1;
        mainScreen_.commands[Command::WeighingStart].foreColour = kRed;
        io_.TenKeyLedOutPut(kModeLampRow);
        return false;
    }
    if (gs && plant_.panel.lamp(Lamp::WeighingStart) == 1) return false;

    // The scale's own flag keeps an answered alarm from coming back for this start.
    if (!scaleInAutomatic(plant_, s) && scale.ModeAlarm == 0) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, kAlarmNoBin, kAlarmManualMode, true});
        scale.ModeAlarm = -1;
    }
    if (alarmPending(plant_.AlarmQueue, s, kAlarmNoBin, kAlarmManualMode)) return false;

    if (firstBin && plant_.option(Option::NoZeroCheck) != 1) {
        if (scale.ZeroAlarm == 0 && weightKg > scale.ZeroRange) {
            raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, kAlarmNoBin, kAlarmZeroCheck, true});
            scale.ZeroAlarm = -1;
        }
        if (alarmPending(plant_.AlarmQueue, s, kAlarmNoBin, kAlarmZeroCheck)) return false;
    }

    scale.ZeroAlarm = 0;
    scale.ModeAlarm = 0;
    return gs || cwaGo(s);
}

void WeighingSequencer::startFeeding(int s) {
    ScaleRecord& scale = plant_.scales[s];
    const int n = scale.CurBatch;
    BatchRecord& planned = plant_.planned[n];
    scale.step = Step::Coarse;
    if (!plant_.isGsScale(s)) {
        groups_.cwa.weighing = true;
        mimic_.cwaLine.text = "C.W.A [" + batchText(n) + "] 계량중";
        if (!plant_.FirstCwaStart) {
            plant_.FirstCwaStart = true;
            const std::string now = formatDate(time_.now, "hhmmss");
            for (std::string& text : planned.TimeTexts) text = now;
            if (plant_.ShippingLinkOn) plant_.OutQueue.push_back(OutItem{OutKind::ShippingFrame, "B"});
        }
        return;
    }
    // The aggregates of this batch are on their way: the C.W.A group may follow.
    planned.CwaGo = 1;
    mimic_.gsLine.text = "G.S [" + batchText(n) + "] 계량중";
    groups_.gs.weighing = true;
    if (plant_.GsPhase != 1) {
        plant_.GsPhase = 1;
        mimic_.batchNumber.text = batchText(n);
        mimic_.batchCounter.text = batchText(n) + " 회";
    }
}

double WeighingSequencer::cumulativeTarget(int scale, int position) const {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return 0;
    const ScaleRecord& record = plant_.scales[scale];
    if (!isPlannedBatch(record.CurBatch)) return 0;
    const BatchRecord& planned = plant_.planned[record.CurBatch];
    double sum = 0;
    const int last = std::min({position, record.BinCount, kBinsPerScale});
    for (int j = 1; j <= last; ++j) {
        if (const int bin = binAtPosition(plant_, scale, j)) sum += planned.SetKg[bin];
    }
    return sum;
}

int WeighingSequencer::firstPositionWithSetPoint(int s) const {
    const BatchRecord& planned = plant_.planned[plant_.scales[s].CurBatch];
    const int last = std::min(plant_.scales[s].BinCount, kBinsPerScale);
    for (int j = 1; j <= last; ++j) {
        const int bin = binAtPosition(plant_, s, j);
        if (bin != 0 && planned.SetKg[bin] > 0) return j;
    }
    return 0;
}

bool WeighingSequencer::cwaGo(int s) const {
    // A plant without aggregate scales (no scale before its first cement scale) has no
    // G.S group to start a batch: its C.W.A group starts every batch itself.
    if (plant_.GsScaleCount < 1) return true;
    const int batch = plant_.scales[s].CurBatch;
    if (plant_.planned[batch].CwaGo == 0) return false;
    // The water waits for a probed aggregate's feed, whose measurement corrects it.
    return !waterAwaitsProbedFeed(plant_, s, batch);
}

}  // namespace kelmar
