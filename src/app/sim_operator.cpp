#include "app/sim_operator.h"

namespace kelmar {

namespace {

// Keys the operator presses (row, bit).
constexpr int kAlarmGoKeyRow = 1, kAlarmGoKeyBit = 1;
constexpr int kWeighingKeyRow = 5, kWeighingKeyBit = 2;
constexpr int kDischargeKeyRow = 5, kDischargeKeyBit = 1;

}  // namespace

bool SimOperator::Watch::due(bool lit, double now, double delay) {
    if (!lit) {
        litSince = -1;
        return false;
    }
    if (litSince < 0) litSince = now;
    return now - litSince >= delay;
}

void SimOperator::press(int row, int bit, double now) {
    card_.pressKey(row, bit);
    holding_ = true;
    heldRow_ = row;
    heldBit_ = bit;
    releaseAt_ = now + kHoldS;
}

void SimOperator::act() {
    const double now = clock_.monotonicSeconds();
    if (holding_) {
        if (now < releaseAt_) return;
        card_.releaseKey(heldRow_, heldBit_);
        holding_ = false;
        idleUntil_ = now + kPauseS;
    }
    // The lamps are watched all the time, so that a lamp lit during a pause still counts
    // from when it lit.
    auto lit = [&](Lamp lamp) { return card_.lamp(rowOf(lamp), bitOf(lamp)); };
    const bool alarmDue = alarm_.due(lit(Lamp::AlarmPending), now, kAlarmDelayS);
    const bool weighingDue = weighing_.due(lit(Lamp::WeighingStart), now, kStartDelayS);
    const bool dischargeDue = discharge_.due(lit(Lamp::DischargeStart), now, kStartDelayS);
    if (now < idleUntil_) return;

    if (alarmDue) {
        press(kAlarmGoKeyRow, kAlarmGoKeyBit, now);
        alarm_.litSince = -1;  // the next entry is read afresh
        ++alarmAnswers_;
    } else if (weighingDue) {
        press(kWeighingKeyRow, kWeighingKeyBit, now);
        weighing_.litSince = -1;
        ++weighingStarts_;
    } else if (dischargeDue) {
        press(kDischargeKeyRow, kDischargeKeyBit, now);
        discharge_.litSince = -1;
        ++dischargeStarts_;
    }
}

}  // namespace kelmar
