#pragma once
// A simulated operator at the panel keypad of the simulated plant. Like a person
// watching the lamps, it gives the weighing start and the discharge start when their
// lamps ask for them, and answers a pending alarm with "ALARM GO" once it has been
// shown for a few seconds; an alarm that is back soon after its answer gets the second
// answer, "A' GO RESET", with both hands (every other time, so that an alarm which has
// no second answer still gets its first). It only presses and releases keys on the card; the program
// reads them in its scan like any key.
//
// It can also work through a script of keys, as an operator typing a design, an order
// or a hand-entered delivery on the panel: one key at a time with the same hold and
// pause, pauses in plant seconds, and clicks on named controls of the main screen
// (the hand-entry grid and its buttons are reached by the mouse only).
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/clock.h"
#include "sim/simulated_card.h"

namespace kelmar {

/// One item of a key script.
struct ScriptStep {
    enum class Kind { Key, Wait, Click };
    Kind kind = Kind::Key;
    int row = 0, bit = 0;  // Key
    double seconds = 0;    // Wait
    std::string name;      // Click
};

/// Reads a key script: items separated by blanks — "F1".."F8", "Enter", "Up", "Down",
/// "Left", "Right", "Erase", "Order" (the shipping order key 5.5), "K<row>.<bit>" for
/// any key, "wait=S" (S plant seconds), "click=NAME", or a run of digits and points
/// typed one key each ("0031", "18.0"). An unknown item is an error naming it. Called
/// by the command line and by the operator.
Result<std::deque<ScriptStep>> parseKeyScript(std::string_view script);

class SimOperator {
public:
    /// How long a lamp has to be lit before the operator reacts, and how long a key is held.
    static constexpr double kStartDelayS = 1.0;
    static constexpr double kAlarmDelayS = 3.0;
    static constexpr double kHoldS = 0.3;
    static constexpr double kPauseS = 0.5;  // between two presses
    /// An alarm lamp lit again within this time of the last answer is an alarm that came back.
    static constexpr double kAlarmBackS = 120.0;

    /// The card and the clock outlive the operator.
    SimOperator(SimulatedCard& card, const Clock& clock) : card_(card), clock_(clock) {}

    /// Looks at the lamps and presses or releases a key. Called before every scan.
    void act();

    /// The script to type, served before the lamps whenever no pause of it runs;
    /// `click` carries out a "click=NAME" item and says whether the control exists.
    void setScript(std::deque<ScriptStep> steps, std::function<bool(const std::string&)> click);
    /// Whether every item of the script has been carried out.
    bool scriptDone() const { return script_.empty(); }
    /// Clicks whose control was not found; for the run's summary.
    int failedClicks() const { return failedClicks_; }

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
    /// Holds `row`.`bit` together with `withRow`.`withBit` (the second hand), both let go after kHoldS.
    void pressWith(int row, int bit, int withRow, int withBit, double now);
    bool scriptStep(double now);

    SimulatedCard& card_;
    const Clock& clock_;
    Watch alarm_, weighing_, discharge_;
    bool holding_ = false;
    int heldRow_ = 0, heldBit_ = 0;
    int secondRow_ = 0, secondBit_ = 0;  // the key held by the second hand; row 0: none
    double lastAnswerAt_ = -1e9;
    bool lastAnswerBothHands_ = false;
    double releaseAt_ = 0;
    double idleUntil_ = 0;
    int weighingStarts_ = 0;
    int dischargeStarts_ = 0;
    int alarmAnswers_ = 0;
    std::deque<ScriptStep> script_;
    std::function<bool(const std::string&)> click_;
    double scriptWaitUntil_ = 0;
    int failedClicks_ = 0;
};

}  // namespace kelmar
