/*
 * Turns a key script into steps and plays a simulated operator on the simulated card's keypad.
 * `parseKeyScript` reads the text into a deque of steps, and `setScript` stores them with the
 * callback that performs clicks. `act` is called over and over, before every scan in the program.
 * It first releases a key once it has been held for `kHoldS`, then updates the lamp watches. After
 * the idle pause it takes one action, in this order of priority: answer an alarm, play a script
 * step, start weighing, start discharge. `holding_` and `idleUntil_` keep a press and its pause
 * from overlapping the next action.
 */
#include "app/sim_operator.h"

#include <cctype>
#include <map>

#include "core/format.h"

namespace kelmar {

namespace {

// Keys the operator presses (row, bit).
constexpr int kAlarmGoKeyRow = 1, kAlarmGoKeyBit = 1;
constexpr int kBuzzerResetKeyRow = 1, kBuzzerResetKeyBit = 3;
constexpr int kWeighingKeyRow = 5, kWeighingKeyBit = 2;
constexpr int kDischargeKeyRow = 5, kDischargeKeyBit = 1;

// The keys of the digits and the point, as the numeric key reader reads them.
const std::map<char, std::pair<int, int>>& numericKeys() {
    // The pairs are (row, bit) on the keypad; the digits and the point lie on rows 1 and 2 only.
    static const std::map<char, std::pair<int, int>> keys{
        {'7', {2, 1}}, {'4', {2, 2}}, {'1', {2, 3}}, {'0', {2, 4}}, {'8', {2, 5}}, {'.', {2, 6}},
        {'2', {2, 7}}, {'5', {2, 8}}, {'9', {1, 5}}, {'6', {1, 6}}, {'3', {1, 7}}};
    return keys;
}

const std::map<std::string, std::pair<int, int>>& namedKeys() {
    static const std::map<std::string, std::pair<int, int>> keys{
        {"F1", {4, 1}}, {"F2", {4, 2}}, {"F3", {4, 3}},   {"F4", {4, 4}},   {"F5", {4, 5}},
        {"F6", {4, 6}}, {"F7", {4, 7}}, {"F8", {4, 8}},   {"Enter", {1, 8}}, {"Right", {3, 1}},
        {"Left", {3, 2}}, {"Down", {3, 3}}, {"Up", {3, 4}}, {"Erase", {3, 7}}, {"Order", {5, 5}}};
    return keys;
}

ScriptStep keyStep(int row, int bit) {
    ScriptStep step;
    step.row = row;
    step.bit = bit;
    return step;
}

}  // namespace

// Each whitespace-separated item is tried in turn as a named key, then "wait=", then "click=",
// then the "Kr.b" form, and last as digits. For example, "K5.2" becomes row 5, bit 2, and "12.5"
// becomes four key steps. Any character outside the numeric map fails the whole script.
Result<std::deque<ScriptStep>> parseKeyScript(std::string_view script) {
    std::deque<ScriptStep> steps;
    std::size_t at = 0;
    while (at < script.size()) {
        if (std::isspace(static_cast<unsigned char>(script[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
        const std::string item(script.substr(at, end - at));
        at = end;
        if (const auto named = namedKeys().find(item); named != namedKeys().end()) {
            steps.push_back(keyStep(named->second.first, named->second.second));
        } else if (item.rfind("wait=", 0) == 0 && val(item.substr(5)) > 0) {
            ScriptStep step;
            step.kind = ScriptStep::Kind::Wait;
            step.seconds = val(item.substr(5));
            steps.push_back(step);
        } else if (item.rfind("click=", 0) == 0 && item.size() > 6) {
            ScriptStep step;
            step.kind = ScriptStep::Kind::Click;
            step.name = item.substr(6);
            steps.push_back(step);
        } else if (item.size() == 4 && item[0] == 'K' && item[2] == '.' && item[1] >= '1' && item[1] <= '5' &&
                   item[3] >= '1' && item[3] <= '8') {
            steps.push_back(keyStep(item[1] - '0', item[3] - '0'));
        } else {
            for (char c : item) {
                const auto key = numericKeys().find(c);
                if (key == numericKeys().end()) return makeError("unknown key \"" + item + "\"");
                steps.push_back(keyStep(key->second.first, key->second.second));
            }
        }
    }
    return steps;
}

void SimOperator::setScript(std::deque<ScriptStep> steps, std::function<bool(const std::string&)> click) {
    script_ = std::move(steps);
    click_ = std::move(click);
}

// Returns true only when the step used up this turn. A Wait returns false, so the start keys can
// still be pressed in the same call while the script waits.
bool SimOperator::scriptStep(double now) {
    if (script_.empty() || now < scriptWaitUntil_) return false;
    const ScriptStep step = script_.front();
    script_.pop_front();
    switch (step.kind) {
        case ScriptStep::Kind::Key: press(step.row, step.bit, now); return true;
        case ScriptStep::Kind::Wait: scriptWaitUntil_ = now + step.seconds; return false;
        case ScriptStep::Kind::Click:
            // A click with no callback, or one the callback refuses, is only counted; the script
            // goes on.
            if (!click_ || !click_(step.name)) ++failedClicks_;
            idleUntil_ = now + kPauseS;
            return true;
    }
    return false;
}

// Counts continuous lit time, and a dark lamp resets it. For example, a lamp lit at 10.0 s with a
// delay of 2 s becomes due at 12.0 s.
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

// A nonzero `secondRow_` marks a two-key hold, and `act` releases both keys together.
void SimOperator::pressWith(int row, int bit, int withRow, int withBit, double now) {
    // The second hand's key goes down first, as a person holds it before pressing.
    card_.pressKey(withRow, withBit);
    secondRow_ = withRow;
    secondBit_ = withBit;
    press(row, bit, now);
}

void SimOperator::act() {
    const double now = clock_.monotonicSeconds();
    // While a key is held nothing else happens; the release starts a pause of `kPauseS`.
    if (holding_) {
        if (now < releaseAt_) return;
        card_.releaseKey(heldRow_, heldBit_);
        if (secondRow_ != 0) card_.releaseKey(secondRow_, secondBit_);
        secondRow_ = 0;
        holding_ = false;
        idleUntil_ = now + kPauseS;
    }
    // The lamps are watched all the time, so that a lamp lit during a pause still counts
    // from when it lit.
    auto lit = [&](Lamp lamp) { return card_.lamp(rowOf(lamp), bitOf(lamp)); };
    const bool alarmDue = alarm_.due(lit(Lamp::AlarmPending), now, kAlarmDelayS);
    const bool weighingDue = weighing_.due(lit(Lamp::WeighingStart), now, kStartDelayS);
    const bool dischargeDue = discharge_.due(lit(Lamp::DischargeStart), now, kStartDelayS);
    // The watches above are updated even during the pause, so waiting does not restart their
    // delays.
    if (now < idleUntil_) return;

    if (alarmDue) {
        // Both keys are used only when the previous answer used one key and came less than
        // `kAlarmBackS` ago. After a two-key answer, the next one goes back to a single key.
        const bool bothHands = !lastAnswerBothHands_ && now - lastAnswerAt_ < kAlarmBackS;
        if (bothHands) {
            pressWith(kAlarmGoKeyRow, kAlarmGoKeyBit, kBuzzerResetKeyRow, kBuzzerResetKeyBit, now);
        } else {
            press(kAlarmGoKeyRow, kAlarmGoKeyBit, now);
        }
        lastAnswerBothHands_ = bothHands;
        lastAnswerAt_ = now;
        // Without this reset, a lamp that stays lit would be answered again on the very next turn.
        alarm_.litSince = -1;  // the next entry is read afresh
        ++alarmAnswers_;
    } else if (scriptStep(now)) {
        // A typed key or a click; the start keys wait for the next turn.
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
