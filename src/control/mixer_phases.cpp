#include "control/mixer_phases.h"

#include <algorithm>

#include "calibration/slump_curves.h"
#include "core/alarm_queue.h"
#include "control/discharge_display.h"
#include "control/plant_commands.h"
#include "core/format.h"
#include "designs/design_store.h"

namespace kelmar {

namespace {

constexpr int kMeasuredCurve = 3;
constexpr int kReferenceCurve2 = 2;
constexpr int kBladePictures = 4;
constexpr int kScansPerBladeTurn = 4;
constexpr int kMixingRow = 2;  // row of the mixing time in the mimic's time panel

std::string batchTag(int batch) { return "[" + wholeText(batch) + "]"; }

}  // namespace

MixerPhases::MixerPhases(Plant& plant, const ScanTime& time, IoImage& io, MimicView& mimic,
                         MainScreenView& mainScreen, WeighingGroups& groups, EndOfBatch& endOfBatch)
    : plant_(plant),
      time_(time),
      io_(io),
      mimic_(mimic),
      mainScreen_(mainScreen),
      groups_(groups),
      endOfBatch_(endOfBatch) {}

int MixerPhases::input(In point) const { return plant_.panel.input(point); }

void MixerPhases::writeMixerRow(Out point, int value) {
    plant_.out(point) = value;
    io_.Io192OutPut(kMixerRow);
}

double MixerPhases::mixingSeconds() const {
    return roundWith(elapsedSeconds(now(), plant_.mixer.MixClock), "0.0");
}

void MixerPhases::step() {
    showCaptions();
    switch (static_cast<MixerPhase>(plant_.mixer.MixerPhase)) {
        case MixerPhase::Idle: break;
        case MixerPhase::Mixing: mixing(); break;
        case MixerPhase::Mixed: mixed(); break;
        case MixerPhase::Opening: opening(); break;
        case MixerPhase::Open: open(); break;
        case MixerPhase::Closing: closing(); break;
    }
}

void MixerPhases::showCaptions() {
    const int closed = input(In::DoorClosed);
    const int opened = input(In::DoorOpen);
    LabelView& label = mainScreen_.labels[kMainMixerLabel];
    if (closed == 1 && doorClosedBefore_ == 0) label.text = "믹서 닫힘";
    if (opened == 1 && doorOpenBefore_ == 0) label.text = "믹서 열림";
    if (input(In::MixerRunning) == 1 && opened == 0 && closed == 0) label.text = "믹서 반 개";
    doorClosedBefore_ = closed;
    doorOpenBefore_ = opened;
}

// --- Start of mixing ----------------------------------------------------------

void MixerPhases::startMixing() {
    MixerState& mixer = plant_.mixer;
    mixer.MixClock = now();
    mixer.MixSecond = 0;
    mixer.MixBatchNo = mixer.LoadBatchNo;
    setPhase(MixerPhase::Mixing);

    // The design's own mixing time, or the plant's when the design gives none.
    const BatchRecord& inMixer = plant_.finished[4];
    double mixTime = 0;
    if (const int row = findDesignRow(plant_, inMixer.SN); row > 0) {
        mixTime = val(plant_.designTable[static_cast<std::size_t>(row - 1)].MTm);
    }
    mixer.MixTime = mixTime > 0 ? mixTime : plant_.limit(Limit::MixingS);
    setGridCell(mimic_.timeGrid, kMixingRow, 1, alignRight(formatNumber(mixer.MixTime, "0"), "@@@"));

    writeMixerRow(Out::Mixing, 1);
    mimic_.mixerLine.text = batchTag(mixer.MixBatchNo) + "믹싱 중";
    groups_.cwa.weighing = true;

    for (auto& curve : plant_.SlumpCurves) curve.fill(0);
    findSlumpCurves(plant_, volumeClass(inMixer.M3));
}

// --- The phases ---------------------------------------------------------------

void MixerPhases::sampleSlump() {
    // One point a mixing second: a scan that comes late fills the seconds it missed.
    MixerState& mixer = plant_.mixer;
    const long long second = std::min<long long>(intFloor(mixingSeconds()), kSampledMixSeconds);
    for (long long s = static_cast<long long>(mixer.MixSecond) + 1; s <= second; ++s) {
        if (s >= 1) plant_.SlumpCurves[kMeasuredCurve][static_cast<int>(s)] = static_cast<float>(plant_.Slump);
        mixer.MixSecond = static_cast<double>(s);
    }
}

void MixerPhases::mixing() {
    MixerState& mixer = plant_.mixer;
    if (input(In::DoorOpen) == 1) {
        // Somebody opened the door by hand: the batch leaves as it is.
        setPhase(MixerPhase::Opening);
        return;
    }
    const double t = mixingSeconds();
    sampleSlump();
    setGridCell(mimic_.timeGrid, kMixingRow, 2, alignRight(formatNumber(t, "0.0"), "@@@@@"));
    if (t < mixer.MixTime) return;

    for (int s = static_cast<int>(mixer.MixSecond) + 1; s <= kSlumpCurveLength; ++s) {
        if (s >= 1) plant_.SlumpCurves[kMeasuredCurve][s] = static_cast<float>(plant_.Slump);
    }
    writeMixerRow(Out::Mixing, 0);
    mimic_.mixerLine.text = batchTag(mixer.MixBatchNo) + "믹싱 완료";
    mainScreen_.labels[kMainMixerLabel].text = batchTag(mixer.MixBatchNo) + "믹싱 끝";
    plant_.panel.lamp(Lamp::MixingDone) = 1;
    io_.TenKeyLedOutPut(kPlantLampRow);
    setPhase(MixerPhase::Mixed);
}

void MixerPhases::mixed() {
    mimic_.mixingEndPicture = true;
    sampleSlump();
    // The door stays shut while a C.W.A scale still empties into the mixer, and while
    // the loading permission lets the intermediate bin empty into it: a mixing time
    // shorter than the loading time (limit 5) would otherwise open the door under
    // whatever the belt still brings, the next batch's aggregates too when they were
    // discharged early. A C.W.A discharge stopped with its stop input (step 14.1) is
    // not over either: what left the gate before it shut is still falling, and the
    // operator's answer may open the gate again.
    const ScaleRange cwa = cwaScales(plant_);
    for (int s = cwa.first; s <= cwa.last; ++s) {
        const Step step = plant_.scales[s].step;
        if (isDischarging(step) || step == Step::ForcedDischarge) return;
    }
    if (plant_.out(Out::LoadingPermit) == 1) return;
    // No truck under the mixer yet: the driver must ring first.
    if (plant_.AwaitTruck) {
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmShippingBell, kAlarmNoBin, 0, true});
        return;
    }
    if (alarmPending(plant_.AlarmQueue, kAlarmShippingBell, kAlarmNoBin, 0)) return;
    plant_.out(Out::DoorOpen) = 1;
    plant_.out(Out::DoorClose) = 0;
    io_.Io192OutPut(kMixerRow);
    setPhase(MixerPhase::Opening);
}

void MixerPhases::opening() {
    MixerState& mixer = plant_.mixer;
    sampleSlump();
    if (input(In::DoorOpen) != 1 || input(In::DoorClosed) != 0) return;

    (void)endOfBatch_.recordMixingSeconds(mixingSeconds());
    mimic_.mixingEndPicture = false;
    const long long next = static_cast<long long>(mixer.MixSecond) + 1;
    for (long long s = std::max(1LL, next); s <= kSampledMixSeconds; ++s) {
        plant_.SlumpCurves[kReferenceCurve2][static_cast<int>(s)] = static_cast<float>(plant_.Slump);
    }
    mimic_.labels[kTruckNumberLabel].text = formatNumber(plant_.finished[4].CN, "0000");
    plant_.out(Out::LastBatchOfOrder) = 0;
    io_.Io192OutPut(kTruckRow);
    mainScreen_.labels[kMainMixerLabel].text = "믹서 열림";
    mimic_.truck.label.text = wholeText(mixer.MixBatchNo);
    mixer.MixClock = now();
    mixer.LoadSeen = 0;
    mixer.IdleSince = -1;
    setPhase(MixerPhase::Open);
}

// "Close when empty": the mixer is empty once its current, having been seen above
// the idle level (so the channel is alive and measured the load), has stayed at or
// below that level for the settle time. A channel that reads nothing (no ammeter, a
// dead channel, a stopped motor) never says empty, and the door time decides.
bool MixerPhases::mixerEmptied() {
    MixerState& mixer = plant_.mixer;
    if (plant_.limit(Limit::CloseWhenEmpty) != 1) return false;
    const double amps = plant_.ammeters[kMixerCurrentChannel].Amps;
    const double idle = plant_.limit(Limit::MixerIdleA);
    if (amps > idle) {
        mixer.LoadSeen = 1;
        mixer.IdleSince = -1;
        return false;
    }
    if (mixer.LoadSeen == 0 || amps <= 0 || idle <= 0) {
        mixer.IdleSince = -1;
        return false;
    }
    if (mixer.IdleSince < 0) mixer.IdleSince = now();
    return elapsedSeconds(now(), mixer.IdleSince) >= plant_.limit(Limit::MixerIdleSettleS);
}

void MixerPhases::open() {
    const MixerState& mixer = plant_.mixer;
    const bool doorTimeOver = elapsedSeconds(now(), mixer.MixClock) >= plant_.limit(Limit::DoorOpenS);
    if (!doorTimeOver && input(In::DoorClosed) != 1 && !mixerEmptied()) return;
    plant_.out(Out::DoorOpen) = 0;
    plant_.out(Out::DoorClose) = 1;
    io_.Io192OutPut(kMixerRow);
    setPhase(MixerPhase::Closing);
}

void MixerPhases::closing() {
    MixerState& mixer = plant_.mixer;
    if (input(In::DoorClosed) != 1) return;
    mimic_.mixerLine.text = kMixerEmptyText;
    mainScreen_.labels[kMainMixerLabel].text = kMixerEmptyText;
    setPhase(MixerPhase::Idle);
    if (mixer.LastOrderBatch == 0 || mixer.LastOrderBatch != mixer.MixBatchNo) return;

    // The order's last load is in the truck: call the next one, at once or after
    // the bell delay when the shipping bell runs automatically.
    mixer.LastOrderBatch = 0;
    if (plant_.panel.lamp(Lamp::ShippingBellAuto) == 1) {
        mixer.BellClock = now();
        mixer.BellTimerOn = 1;
    } else {
        mixer.BellTimerOn = 0;
        plant_.AwaitTruck = true;
        plant_.out(Out::TruckCall) = 1;
        io_.Io192OutPut(kTruckRow);
        mixer.BellClock = 0;
    }
    plant_.panel.lamp(Lamp::MixerEmptied) = 1;
    io_.TenKeyLedOutPut(kPlantLampRow);
}

// --- Running time and lamps -----------------------------------------------------

void MixerPhases::runningTime() {
    MixerState& mixer = plant_.mixer;
    if (plant_.out(Out::MixerReadyLamp) != input(In::MixerReady)) {
        writeMixerRow(Out::MixerReadyLamp, input(In::MixerReady));
    }

    const int running = input(In::MixerRunning);
    LabelView& label = mainScreen_.labels[kMainMixerLabel];
    if (running != runningBefore_) {
        runningBefore_ = running;
        if (running == 0) {
            label.text = "믹서 중지";
            if (mixer.MixStart > 0) {
                plant_.MixerRunSeconds += static_cast<double>(intFloor(elapsedSeconds(now(), mixer.MixStart)));
            }
            mixer.MixStart = 0;
        } else {
            label.text = input(In::DoorOpen) == 1     ? "믹서 열림"
                         : input(In::DoorClosed) == 1 ? "믹서 닫힘"
                                                           : "믹서 작동";
            mixer.MixStart = now();
        }
    }
    if (running == 0) return;

    const double current = mixer.MixStart > 0 ? elapsedSeconds(now(), mixer.MixStart) : 0;
    const long long total = intFloor(plant_.MixerRunSeconds + current);
    mainScreen_.mixerRunTime[0].text = formatNumber(static_cast<double>(total / 3600), "00");
    mainScreen_.mixerRunTime[1].text = formatNumber(static_cast<double>(total / 60 % 60), "00");
    mainScreen_.mixerRunTime[2].text = formatNumber(static_cast<double>(total % 60), "00");
    if (++bladeScans_ >= kScansPerBladeTurn) {
        bladeScans_ = 0;
        mimic_.mixerBlade = mimic_.mixerBlade % kBladePictures + 1;
    }
}

}  // namespace kelmar
