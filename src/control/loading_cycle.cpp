#include "control/loading_cycle.h"

#include <algorithm>

#include "core/alarm_queue.h"
#include "control/discharge_display.h"
#include "core/format.h"

namespace kelmar {

namespace {

constexpr int kBeltRow = 1;  // row of the belt time in the mimic's time panel

}  // namespace

LoadingCycle::LoadingCycle(Plant& plant, const ScanTime& time, IoImage& io, MimicView& mimic, EndOfBatch& endOfBatch,
                           MixerPhases& mixer)
    : plant_(plant), time_(time), io_(io), mimic_(mimic), endOfBatch_(endOfBatch), mixer_(mixer) {}

int LoadingCycle::input(In point) const { return plant_.panel.input(point); }

void LoadingCycle::showCountdown(const std::string& text) { setGridCell(mimic_.timeGrid, kBeltRow, 2, text); }

void LoadingCycle::step() {
    MixerState& mixer = plant_.mixer;
    watchBelt();
    switch (static_cast<LoadPhase>(mixer.LoadCycle)) {
        case LoadPhase::Idle: break;
        case LoadPhase::Belt: belt(); break;
        case LoadPhase::AwaitMixer: awaitMixer(); break;
        case LoadPhase::Loading: loading(); break;
        case LoadPhase::CwaDischarge:
            if (loadingTimeOver(mixer.LoadClock)) mixer.LoadCycle = static_cast<int>(LoadPhase::AwaitEmptyBin);
            break;
        case LoadPhase::AwaitEmptyBin:
            if (input(In::BinEmpty) == 1) mixer.LoadCycle = static_cast<int>(LoadPhase::Idle);
            break;
    }
    switch (static_cast<AfterPhase>(mixer.AfterCycle)) {
        case AfterPhase::Idle: break;
        case AfterPhase::CwaDischarge:
            if (loadingTimeOver(mixer.AfterClock)) mixer.AfterCycle = static_cast<int>(AfterPhase::AwaitEmptyBin);
            break;
        case AfterPhase::AwaitEmptyBin:
            if (input(In::BinEmpty) == 1) mixer.AfterCycle = static_cast<int>(AfterPhase::Idle);
            break;
    }

    // The bin-full indicator goes out when the bin has emptied. The bin empties only
    // into the mixer, that is while a loading cycle runs, so the indicator cannot
    // wait for a moment without a cycle: it would stay lit for good.
    const int empty = input(In::BinEmpty);
    if (empty == 1 && binEmptyBefore_ == 0) {
        mimic_.intermediateBinFull = false;
        mimic_.intermediateBinCount.text.clear();
    }
    binEmptyBefore_ = empty;
}

void LoadingCycle::belt() {
    MixerState& mixer = plant_.mixer;
    const double u = roundWith(elapsedSeconds(now(), mixer.LoadClock), "0.0");
    const double left = std::max(0.0, plant_.limit(Limit::BeltS) - u);
    showCountdown(alignRight(formatNumber(left, "0.0"), "@@@@@"));
    if (u >= plant_.limit(Limit::BeltS)) mixer.LoadCycle = static_cast<int>(LoadPhase::AwaitMixer);
}

void LoadingCycle::awaitMixer() {
    // The mixer takes a new load only when it is empty and every C.W.A scale has
    // weighed its part of the batch.
    if (plant_.mixer.MixerPhase != 0) return;
    const ScaleRange cwa = cwaScales(plant_);
    if (groupStepSum(plant_, cwa, false) < stepTenths(Step::DischargeReady) * cwa.count()) return;
    if (input(In::MixerRunning) == 0) {
        mimic_.mixerLine.text = "믹서 정지";
        raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmMixerStopped, kAlarmNoBin, 0, true});
        return;
    }
    if (input(In::DoorClosed) != 1) return;
    if (alarmPending(plant_.AlarmQueue, kAlarmMixerStopped, kAlarmNoBin, 0)) return;
    plant_.out(Out::LoadingPermit) = 1;
    io_.Io192OutPut(kMixerRow);
    plant_.mixer.LoadCycle = static_cast<int>(LoadPhase::Loading);
}

void LoadingCycle::loading() {
    MixerState& mixer = plant_.mixer;
    if (input(In::LoadingDone) != 1) return;
    endOfBatch_.recordLoadedBatch();
    mixer_.startMixing();

    // The C.W.A scales with a load empty it into the mixer; the others are done.
    const ScaleRange cwa = cwaScales(plant_);
    const double stamp = now();
    for (int s = cwa.first; s <= cwa.last; ++s) {
        ScaleRecord& scale = plant_.scales[s];
        if (scale.step == Step::DischargeReady) {
            if (!scaleInAutomatic(plant_, s)) {
                raiseAlarm(plant_.AlarmQueue, AlarmEntry{s, kAlarmCwaDischargeBin, kAlarmManualMode, true});
            }
            scale.StepClock = stamp;
            scale.step = Step::DischargeDelay;
        } else {
            scale.step = Step::Done;
        }
        mimic_.scales[s].rate.text.clear();
        scale.DoneLatch = 0;
    }
    mimic_.cwaLine.text = "C.W.A [" + wholeText(mixer.LoadBatchNo) + "] 방출중";
    mixer.LoadClock = stamp;
    showCountdown("[" + formatNumber(plant_.limit(Limit::CwaLoadingS), "0") + "]");
    mixer.LoadCycle = static_cast<int>(LoadPhase::CwaDischarge);
}

bool LoadingCycle::loadingTimeOver(double since) {
    const double u = elapsedSeconds(now(), since);
    const double limit = plant_.limit(Limit::CwaLoadingS);
    if (u < limit) {
        showCountdown("[" + formatNumber(limit - u, "0.0") + "]");
        return false;
    }
    if (!aggregatesIn()) {
        showCountdown("[" + formatNumber(0, "0.0") + "]");
        return false;
    }
    showCountdown("OK");
    plant_.out(Out::LoadingPermit) = 0;
    io_.Io192OutPut(kMixerRow);
    return true;
}

// The belt carries a load from the moment a G.S discharge gate opens until the belt
// time has passed since the last gate shut. A belt that stops with a load on it carries
// nothing meanwhile: its time starts again once it runs, so the loading permission
// (and the door, which waits for it) holds until that load has reached the mixer.
// Counted on, the permission ended while the load still lay on the stopped belt; it
// reached the intermediate bin after the restart, with no cycle to open the bin, and
// the next batch waited at step 8 for an empty bin without an alarm.
void LoadingCycle::watchBelt() {
    MixerState& mixer = plant_.mixer;
    if (mixer.BeltLoadClock != 0 && input(In::BeltRunning) == 0) {
        mixer.BeltLoadClock = now() != 0 ? now() : 1e-3;
        return;
    }
    const ScaleRange gs = gsScales(plant_);
    for (int s = gs.first; s <= gs.last; ++s) {
        if (plant_.outputImage[plant_.scales[s].OutRow][kDischargeBit] == 1) {
            mixer.BeltLoadClock = now() != 0 ? now() : 1e-3;  // 0 means a clear belt
            return;
        }
    }
    if (mixer.BeltLoadClock != 0 && elapsedSeconds(now(), mixer.BeltLoadClock) >= plant_.limit(Limit::BeltS)) {
        mixer.BeltLoadClock = 0;
    }
}

// Every aggregate of the batch in the mixer is in it: no G.S scale has yet to pour
// onto the belt, the belt has had its time since the last gate shut, and the
// intermediate bin reads empty. Only then is the loading permission withdrawn. The
// loading-done input may come while a long discharge still pours (the belt time,
// counted from the discharge start, shorter than the discharge itself): without this
// the rest of the aggregates stayed in the shut intermediate bin for good, the cycle
// waited in phase 5 without an alarm and the next batch never discharged. While the
// cycle waits here the door stays shut (mixer phase 2), so the rest reaches its own
// batch. A batch whose G.S scales discharged early is held at step 8.3 meanwhile.
// The bin reading empty is not the end either: its last load is still falling into
// the mixer, and a door opened now would let it through into the truck. The mixer's
// own loading-done signal (the bin empty and nothing falling) tells when it is in.
bool LoadingCycle::aggregatesIn() const {
    const ScaleRange gs = gsScales(plant_);
    for (int s = gs.first; s <= gs.last; ++s) {
        const Step step = plant_.scales[s].step;
        const bool toPour = step == Step::DischargeReady || step == Step::ForcedDischarge ||
                            (isDischarging(step) && step != Step::SettleDischarge);
        if (toPour) return false;
    }
    return plant_.mixer.BeltLoadClock == 0 && input(In::BinEmpty) == 1 && input(In::LoadingDone) == 1;
}

}  // namespace kelmar
