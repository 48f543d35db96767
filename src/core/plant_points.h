#pragma once
// The named points of the panel and the card: keypad lamps, output image bits
// and input bits, one name per wire. A point's value is its row × 10 + its bit
// (`Lamp::WeighingStart` = 21 is lamp row 2 bit 1), so a name reads back to the
// wiring list at a glance. Code reaches a point through `plant.panel.lamp(…)`,
// `plant.panel.input(…)` and `plant.out(…)`, and writes the row with `rowOf(…)`.
namespace kelmar {

/// Keypad lamps (rows 1..5, written to the panel as whole rows).
enum class Lamp : int {
    ShippingBellAuto = 11,  // " 출하벨 A/M": the truck call after an order is timed
    BuzzerSounding = 12,    // "BZ. RESET" red
    Planning = 13,          // an order is being planned
    MixerEmptied = 14,      // the mixer was emptied over the truck and the truck called
    AlarmPending = 15,      // an alarm waits for its answer
    BuzzerOutput = 16,      // the first pending alarm asks for the buzzer
    KeyTaken = 17,          // a key was taken by a handler during this scan
    MixingDone = 18,        // mixing complete; also flashed by the sequencer reset
    WeighingStart = 21,     // "계량시작" awaited
    DischargeStart = 22,    // "방출시작" awaited
    OrderEntry = 23,        // manual order entry open: continuous work is locked
    ContinuousWork = 24,    // "연속작업"
    Automatic = 25,         // " 자동 반자동": 1 automatic, 0 semi-automatic
    AutoZero = 26,          // "AUTO ZERO": scales zeroed after discharge
};

/// Output image bits outside the scales' own rows.
enum class Out : int {
    SpecialOutput1 = 131,    // special input 1 held past its on-delay
    SpecialOutput2 = 132,    // special input 2 held past its on-delay
    TruckCall = 151,         // the truck is called under the mixer
    ShippingBellMode = 152,  // the shipping bell is automatic
    LastBatchOfOrder = 153,  // the batch in the mixer is the last of its order
    TruckRowSpare = 158,     // not driven; cleared when the card comes up
    Mixing = 161,            // the mixer is mixing
    LoadingPermit = 163,     // the mixer may be loaded
    MixerReadyLamp = 165,    // follows the mixer-ready input
    DoorOpen = 166,          // open the mixer door
    DoorClose = 168,         // close the mixer door
};

/// Input bits of the mixer, belt, intermediate bin and truck (row 4).
enum class In : int {
    MixerReady = 41,    // mirrored on `Out::MixerReadyLamp`
    LoadingDone = 42,   // the mixer has its load
    BinEmpty = 43,      // the intermediate bin is empty
    DriverBell = 44,    // the truck driver's shipping bell
    MixerRunning = 45,  // the mixer motor runs
    DoorOpen = 46,      // the mixer door is open
    BeltRunning = 47,   // the belt conveyor runs
    DoorClosed = 48,    // the mixer door is closed
};

constexpr int rowOf(Lamp p) { return static_cast<int>(p) / 10; }
constexpr int bitOf(Lamp p) { return static_cast<int>(p) % 10; }
constexpr int rowOf(Out p) { return static_cast<int>(p) / 10; }
constexpr int bitOf(Out p) { return static_cast<int>(p) % 10; }
constexpr int rowOf(In p) { return static_cast<int>(p) / 10; }
constexpr int bitOf(In p) { return static_cast<int>(p) % 10; }

/// Lamp rows written as a whole.
inline constexpr int kPlantLampRow = 1;  // the plant lamps and the alarm state
inline constexpr int kModeLampRow = 2;   // the start commands and the modes

/// Output rows written as a whole.
inline constexpr int kSpecialOutputRow = 13;  // the on-delayed special inputs
inline constexpr int kOverloadRow = 14;       // bit n: an ammeter channel with `AlarmBit` n is overloaded
inline constexpr int kTruckRow = 15;
inline constexpr int kMixerRow = 16;

/// Input row of the mixer, belt, intermediate bin and truck signals.
inline constexpr int kPlantInputRow = 4;

/// Bits of a scale's own output row (`ScaleRecord::OutRow`).
inline constexpr int kGateSelectBits = 3;  // bits 1..3: the bin's position in the scale's list
inline constexpr int kBusyBit = 4;         // weighing busy; vibrator while discharging
inline constexpr int kFineBit = 5;
inline constexpr int kCoarseBit = 6;
inline constexpr int kFeedGateBit = 7;     // pulsed while jogging
inline constexpr int kDischargeBit = 8;

/// The current channel of the mixer motor (it doubles as the slump meter).
inline constexpr int kMixerCurrentChannel = 1;

}  // namespace kelmar
