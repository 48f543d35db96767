#pragma once
// The state of a scale's weighing and discharge sequence. The plant's
// operators know these states by number (the mimic shows "4.5" while a scale
// settles), and the group rules add the numbers of all scales of a group, so
// every state carries its number in tenths.
namespace kelmar {

enum class Step : int {
    Idle = 0,                // 0    nothing to do
    StartBatch = 10,         // 1    start of a batch on this scale
    HeldStart = 11,          // 1.1  held until the weighing start is given
    SelectBin = 20,          // 2    select the next bin with a set point
    Coarse = 30,             // 3    coarse feeding
    ForcedPause = 33,        // 3.3  forced completion while feeding, awaiting the answer
    Fine = 40,               // 4    fine feeding with jogging
    SettleFeed = 45,         // 4.5  settle after feeding, learn the free fall
    TopUp = 46,              // 4.6  topping up by jogging
    FinalCheck = 50,         // 5    final settle and tolerance check
    OverWeighed = 60,        // 6    waiting on an over-weigh alarm
    UnderWeighed = 70,       // 7    waiting on an under-weigh alarm
    ExtraSettle = 71,        // 7.1  extra settle before the actual is recorded again
    Weighed = 80,            // 8    weighing finished, waiting for the group
    EarlyHold = 83,          // 8.3  G.S early discharge hold
    DischargeReady = 90,     // 9    ready to discharge
    DischargeReadyNoSet = 91,// 9.1  C.W.A scale without a set value in this batch
    DischargeDelay = 100,    // 10   discharge delay
    FirstDischarge = 110,    // 11   G.S first part of a split discharge
    DischargePause = 120,    // 12   G.S pause between the two discharges
    Discharging = 130,       // 13   discharging
    EmptyCheck = 135,        // 13.5 empty check
    SettleDischarge = 140,   // 14   settle after discharge, automatic zero
    ForcedDischarge = 141,   // 14.1 forced completion while discharging, awaiting the answer
    Done = 150,              // 15   scale done with this batch
};

/// The number shown on the mimic and added up by the group rules (4.5 for SettleFeed).
constexpr double stepValue(Step step) { return static_cast<int>(step) / 10.0; }

/// The state's number in tenths, for exact sums (45 for SettleFeed).
constexpr int stepTenths(Step step) { return static_cast<int>(step); }

/// A feed gate of the scale may be open: coarse feed (3), fine feed with its jogs (4) and
/// the top-up by jogging (4.6). The settle after feeding (4.5) and the forced-completion
/// pause (3.3) have every feed shut. The feeding picture blinks in these steps, and a
/// lost I/O link gives the feeds back only to a scale still in one of them.
constexpr bool isFeeding(Step step) { return step == Step::Coarse || step == Step::Fine || step == Step::TopUp; }

/// The scale is weighing a bin: from its coarse feed to the settle after feeding (3, 4,
/// 4.5, 4.6). A stop input forces such a weighing to complete; the forced-completion
/// pause (3.3) it then waits in is not one of these steps.
constexpr bool isWeighing(Step step) { return isFeeding(step) || step == Step::SettleFeed; }

/// The scale's discharge is under way: from the discharge delay to the settle after it
/// (10 to 14). The mixer door stays shut while a C.W.A scale is in one of these steps.
/// The forced-completion pause of a discharge (14.1) is not one of them.
constexpr bool isDischarging(Step step) {
    return stepTenths(step) >= stepTenths(Step::DischargeDelay) && stepTenths(step) <= stepTenths(Step::SettleDischarge);
}

/// The scale is emptying until its weight first reads empty: the first part of a split
/// discharge (11), the pause before its second part (12) and the discharge proper (13).
/// A stop input forces such a discharge to complete.
constexpr bool isEmptying(Step step) {
    return step == Step::FirstDischarge || step == Step::DischargePause || step == Step::Discharging;
}

}  // namespace kelmar
