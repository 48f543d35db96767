#pragma once
// The points of the mixer, belt, intermediate bin and truck that the discharge
// and mixing sequences read and drive, and the panel lamps they light. One
// place, so that the sequences and their tests name the same wire.
namespace kelmar {

/// Input row 4: the mixer, belt, intermediate bin and truck signals.
inline constexpr int kPlantInputRow = 4;
inline constexpr int kMixerReadyBit = 1;        // mixer ready; mirrored on output row 16 bit 5
inline constexpr int kLoadingDoneBit = 2;       // the mixer has its load
inline constexpr int kBinEmptyBit = 3;          // intermediate bin empty
inline constexpr int kDriverBellBit = 4;        // the truck driver's shipping bell
inline constexpr int kMixerRunningBit = 5;
inline constexpr int kDoorOpenInputBit = 6;
inline constexpr int kBeltRunningBit = 7;
inline constexpr int kDoorClosedInputBit = 8;

/// Output row 15: the truck.
inline constexpr int kTruckRow = 15;
inline constexpr int kTruckCallBit = 1;
inline constexpr int kLastBatchOfOrderBit = 3;

/// Output row 16: the mixer.
inline constexpr int kMixerRow = 16;
inline constexpr int kMixingBit = 1;
inline constexpr int kLoadingPermitBit = 3;
inline constexpr int kMixerReadyLampBit = 5;
inline constexpr int kDoorOpenBit = 6;
inline constexpr int kDoorCloseBit = 8;

/// Keypad lamps of row 1 the mixer and truck light.
inline constexpr int kPlantLampRow = 1;
inline constexpr int kAutomaticBellLampBit = 1;  // " 출하벨 A/M": the truck call is timed
inline constexpr int kPlanningLampBit = 3;
inline constexpr int kTruckCalledLampBit = 4;
inline constexpr int kMixedLampBit = 8;

// The lamps of row 2 (the modes and the awaited start commands) and the captions
// of the start commands are the plant commands' (control/plant_commands.h).

/// Options of the discharge and mixing sequences.
inline constexpr int kOptionLoadAfterGsDone = 77;    // the loading cycle starts when the G.S group is done
inline constexpr int kOptionScalesOnTheirOwn = 81;   // every scale goes on to its next batch by itself
inline constexpr int kOptionEarlyGsDischarge = 82;   // G.S may discharge while the mixer is still being loaded

/// Limits and timers.
inline constexpr int kLimitBeltS = 1;
inline constexpr int kLimitDoorOpenS = 2;
inline constexpr int kLimitMixingS = 3;
inline constexpr int kLimitEarlyHoldS = 4;
inline constexpr int kLimitCwaLoadingS = 5;
inline constexpr int kLimitBinFullS = 6;
/// "Close when empty" (reserve limits 10..12, all 0 in a data folder written before
/// it existed): limit 10 is 1 when the door closes as soon as the mixer current has
/// stayed at or below the idle level of limit 11 (A) for limit 12 seconds; the door
/// time of limit 2 stays the latest close.
inline constexpr int kLimitCloseWhenEmpty = 10;
inline constexpr int kLimitMixerIdleA = 11;
inline constexpr int kLimitMixerIdleSettleS = 12;
/// The current channel of the mixer motor (it doubles as the slump meter).
inline constexpr int kMixerCurrentChannel = 1;
inline constexpr int kTimerTruckCallS = 17;

}  // namespace kelmar
