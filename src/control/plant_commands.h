#pragma once
// The operator's plant commands: the start commands, the three modes, the
// shipping link switch, ZERO and ZERO RESET, the three alarm answers, the
// sequencer reset and the scales' stop inputs. The labels of the main screen's
// bottom bar and the panel keypad call the same routines, so the label colours
// and the keypad lamps always tell the same story: a mode's lamp bit is its
// stored state, and its label is red exactly while the bit is 1.
#include "control/alarms.h"
#include "control/weighing_sequencer.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "links/shipping_link.h"

namespace kelmar {

/// The main screen's mixer state label (`MainScreenView::labels`).
inline constexpr const char* kMainMixerLabel = "lblMixer";

/// What the sequencer reset writes into both group lines of the mimic.
inline constexpr const char* kResetGroupLine = "CPU RESET 됨.";
inline constexpr const char* kMixerEmptyText = "믹서 공";

class PlantCommands {
public:
    /// Built once by the application; every reference outlives the commands.
    PlantCommands(Plant& plant, IoImage& io, Acquisition& acquisition, Alarms& alarms, WeighingSequencer& sequencer,
                  ShippingLink& link, MimicView& mimic, MainScreenView& mainScreen);
    PlantCommands(const PlantCommands&) = delete;
    PlantCommands& operator=(const PlantCommands&) = delete;

    /// "계량시작" (label click or key 5.2). Only while its lamp asks for it: the
    /// lamp goes out and `OperatorGo` is set; when the aggregate group is idle the
    /// head order is marked started and every idle scale begins batch 1. Lamp row 2
    /// is written in every case. Returns whether the command was awaited.
    bool weighingStart();

    /// "방출시작" (label click or key 5.1). Only while its lamp asks for it: sets
    /// `OperatorGo` and puts the lamp out. Returns whether the command was awaited.
    bool dischargeStart();

    /// " 자동 반자동" (key 5.3): automatic ↔ semi-automatic. Returns true.
    bool toggleAutomatic();
    /// "AUTO ZERO" (key 5.6): automatic zeroing after discharge on or off. Returns true.
    bool toggleAutoZero();
    /// "연속작업" (key 5.4): continuous work on or off; refused while the manual
    /// order entry is open or the shipping link is on. Returns whether it switched.
    bool toggleContinuousWork();

    /// The shipping link label: off (the office hears "F") or on (the office is asked
    /// for its list with "R", and continuous work ends). Called by the label click.
    void switchShippingLink();

    /// "ZERO" (label or key 5.7) and " ZERO RESET" (label or key 5.8 without the
    /// shift key). Return false when refused because a scale is working.
    bool zero();
    bool zeroReset();

    /// The alarm answers (labels, or keys 1.1 and 1.3 by the first entry's kind).
    void alarmGo();
    void aGoReset();
    void bzReset();

    /// The sequencer reset (keys 3.8 + 3.5): every sequence cleared, every scale
    /// output off, the mixer door commanded closed, the alarm list emptied, the
    /// displays back to waiting. Called by the keypad pass.
    void sequencerReset();

    /// A scale's stop input rose (keypad pass): a feeding scale pauses in 3.3 and a
    /// discharging one (steps 11, 12, 13) in 14.1, each with its forced-completion
    /// alarm. Returns whether the scale was stopped.
    bool scaleStopInput(int scale);

private:
    bool toggleMode(Lamp mode, Command label);
    void showCommand(Command label, bool on);
    bool forceCompleteDischarge(int scale);
    void resetRecords();
    void resetScales();
    void resetDisplays();
    void resetOutputs();

    Plant& plant_;
    IoImage& io_;
    Acquisition& acquisition_;
    Alarms& alarms_;
    WeighingSequencer& sequencer_;
    ShippingLink& link_;
    MimicView& mimic_;
    MainScreenView& mainScreen_;
};

}  // namespace kelmar
