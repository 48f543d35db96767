/*
 * Carries out the operator's plant commands on the shared Plant record. A start command acts only
 * while its panel lamp asks for it: the lamp goes out, its label turns grey and OperatorGo is set.
 * A mode toggle flips its lamp bit and colours its label from the new value. The mode lamp row is
 * written to the keypad after each of these. ZERO, ZERO RESET and the alarm answers are passed
 * straight to acquisition and alarms. A scale's stop input tries the sequencer's forced completion
 * first and the forced discharge second.
 */
#include "control/plant_commands.h"

#include <algorithm>

#include "core/alarm_queue.h"

namespace kelmar {

PlantCommands::PlantCommands(Plant& plant, IoImage& io, Acquisition& acquisition, Alarms& alarms,
                             WeighingSequencer& sequencer, ShippingLink& link, MimicView& mimic,
                             MainScreenView& mainScreen)
    : plant_(plant),
      io_(io),
      acquisition_(acquisition),
      alarms_(alarms),
      sequencer_(sequencer),
      link_(link),
      mimic_(mimic),
      mainScreen_(mainScreen) {}

void PlantCommands::showCommand(Command label, bool on) {
    // Red while a command is awaited or a mode is on, grey otherwise.
    mainScreen_.commands[label].foreColour = on ? kRed : kGrey;
}

bool PlantCommands::weighingStart() {
    bool awaited = false;
    if (plant_.panel.lamp(Lamp::WeighingStart) == 1) {
        awaited = true;
        int gsTenths = 0;
        // Clamped so that a stored count larger than the scale rows cannot index past them.
        const int gsLast = std::clamp(plant_.GsScaleCount, 0, kScaleRows);
        for (int s = 1; s <= gsLast; ++s) gsTenths += stepTenths(plant_.scales[s].step);
        plant_.panel.lamp(Lamp::WeighingStart) = 0;
        // While an aggregate scale is still busy with the previous order the start
        // only releases the hold; the scales take the new order up themselves.
        if (gsTenths == 0) {
            // The head order is marked started only when the sum of the G.S scales' step tenths is
            // 0.
            plant_.orders[1].Started = "1";
            const int last = std::clamp(plant_.ScaleCount, 0, kScaleRows);
            for (int s = 1; s <= last; ++s) {
                ScaleRecord& scale = plant_.scales[s];
                // Scales already at work keep their step; only idle ones are sent to batch 1, bin
                // 1.
                if (scale.step != Step::Idle) continue;
                scale.step = Step::StartBatch;
                scale.CurBatch = 1;
                scale.CurBin = 1;
            }
        }
        showCommand(Command::WeighingStart, false);
        plant_.OperatorGo = true;
    }
    // Written whether or not the command was awaited, so the keypad lamps match the stored bits.
    io_.TenKeyLedOutPut(kModeLampRow);
    return awaited;
}

bool PlantCommands::dischargeStart() {
    bool awaited = false;
    if (plant_.panel.lamp(Lamp::DischargeStart) == 1) {
        awaited = true;
        plant_.OperatorGo = true;
        plant_.panel.lamp(Lamp::DischargeStart) = 0;
        showCommand(Command::DischargeStart, false);
    }
    io_.TenKeyLedOutPut(kModeLampRow);
    return awaited;
}

bool PlantCommands::toggleMode(Lamp mode, Command label) {
    int& lamp = plant_.panel.lamp(mode);
    // A 1 becomes 0, and any other value becomes 1, so a stray value counts as off.
    lamp = lamp == 1 ? 0 : 1;
    showCommand(label, lamp == 1);
    io_.TenKeyLedOutPut(kModeLampRow);
    return true;
}

bool PlantCommands::toggleAutomatic() { return toggleMode(Lamp::Automatic, Command::Automatic); }

bool PlantCommands::toggleAutoZero() { return toggleMode(Lamp::AutoZero, Command::AutoZero); }

bool PlantCommands::toggleContinuousWork() {
    // Orders from the office, or one being typed in, decide what comes next;
    // repeating the same order would fight them.
    if (plant_.panel.lamp(Lamp::OrderEntry) == 1 || plant_.ShippingLinkOn) return false;
    // A refused toggle leaves the lamp, the label and the keypad untouched.
    return toggleMode(Lamp::ContinuousWork, Command::ContinuousWork);
}

void PlantCommands::switchShippingLink() {
    link_.switchLink();
    // The flag is read after switchLink, so continuous work is cleared only when the link is on
    // afterwards.
    if (!plant_.ShippingLinkOn) return;
    // Continuous work repeats the head order, which would fight the office's lists.
    plant_.panel.lamp(Lamp::ContinuousWork) = 0;
    showCommand(Command::ContinuousWork, false);
    io_.TenKeyLedOutPut(kModeLampRow);
}

bool PlantCommands::zero() { return acquisition_.zero(); }

bool PlantCommands::zeroReset() { return acquisition_.zeroReset(); }

void PlantCommands::alarmGo() { alarms_.alarmGo(); }

void PlantCommands::aGoReset() { alarms_.aGoReset(); }

void PlantCommands::bzReset() { alarms_.bzReset(); }

bool PlantCommands::scaleStopInput(int scale) {
    if (!OneBased<ScaleRecord, kScaleRows>::contains(scale)) return false;
    // A scale the sequencer cannot force-complete may still be discharging; that case is tried
    // next.
    if (sequencer_.forceComplete(scale)) return true;
    return forceCompleteDischarge(scale);
}

bool PlantCommands::forceCompleteDischarge(int scale) {
    ScaleRecord& record = plant_.scales[scale];
    if (!isEmptying(record.step)) return false;
    raiseAlarm(plant_.AlarmQueue, AlarmEntry{scale, kAlarmNoBin, kAlarmForcedDischarge, true});
    // Every output of the scale's row is cleared and sent to the card before the step changes.
    plant_.outputImage[record.OutRow].fill(0);
    io_.Io192OutPut(record.OutRow);
    // The interrupted emptying step is kept in SavedStep while the scale sits in ForcedDischarge.
    record.SavedStep = record.step;
    record.step = Step::ForcedDischarge;
    return true;
}

}  // namespace kelmar
