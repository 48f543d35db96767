#pragma once
// A simulated operator at the panel keypad of the simulated plant. Like a person
// watching the lamps, it gives the weighing start and the discharge start when their
// lamps ask for them, and answers a pending alarm with "ALARM GO" once it has been
// shown for a few seconds. It only presses and releases keys on the card; the program
// reads them in its scan like any key.
#include "platform/clock.h"
#include "sim/simulated_card.h"

namespace kelmar {

class SimOperator {
public:
    /// How long a lamp has to be lit before the operator reacts, and how long a key is held.
    static constexpr double kStartDelayS = 1.0;
    static constexpr double kAlarmDelayS = 3.0;
    static constexpr double kHoldS = 0.3;
    static constexpr double kPauseS = 0.5;  // between two presses

    /// The card and the clock outlive the operator.
    SimOperator(SimulatedCard& card, const Clock& clock) : card_(card), clock_(clock) {}

    /// Looks at the lamps and presses or releases a key. Called before every scan.
    void act();

    /// Presses given so far, by kind; for the run's summary and tests.
    int weighingStarts() const { return weighingStarts_; }
    int dischargeStarts() const { return dischargeStarts_; }
    int alarmAnswers() const { return alarmAnswers_; }

private:
    struct Watch {
        double litSince = -1;  // monotonic seconds; -1 while the lamp is out
        // True once the lamp has been lit for `delay` seconds.
        bool due(bool lit, double now, double delay);
    };

    void press(int row, int bit, double now);

    SimulatedCard& card_;
    const Clock& clock_;
    Watch alarm_, weighing_, discharge_;
    bool holding_ = false;
    int heldRow_ = 0, heldBit_ = 0;
    double releaseAt_ = 0;
    double idleUntil_ = 0;
    int weighingStarts_ = 0;
    int dischargeStarts_ = 0;
    int alarmAnswers_ = 0;
};

}  // namespace kelmar
