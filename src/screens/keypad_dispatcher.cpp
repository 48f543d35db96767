#include "screens/keypad_dispatcher.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "core/alarm_queue.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

// Stop inputs: scales 1..8 on input row 5, scales 9..16 on row 6.
constexpr int kStopRowLow = 5;
constexpr int kStopRowHigh = 6;

int stopRow(int scale) { return scale <= 8 ? kStopRowLow : kStopRowHigh; }
int stopBit(int scale) { return scale <= 8 ? scale : scale - 8; }

}  // namespace

KeypadDispatcher::KeypadDispatcher(Plant& plant, IoImage& io, PlantCommands& commands, MimicModel& mimic)
    : plant_(plant), io_(io), commands_(commands), mimic_(mimic) {}

void KeypadDispatcher::attach(int screenNo, KeypadScreen& screen) {
    if (screenNo >= 1 && screenNo <= kMaxScreenNo) screens_[static_cast<std::size_t>(screenNo)] = &screen;
}

template <typename Work>
void KeypadDispatcher::runStep(const char* name, Work&& work) {
    // A step that meets a fault (a grid without the cell) is skipped for this
    // pass; the keys are still remembered at the end, so nothing repeats.
    try {
        work();
    } catch (const std::exception& e) {
        std::string& last = lastFaults_[name];
        if (last != e.what()) diag().write("keypad", std::string(name) + ": " + e.what());
        last = e.what();
    }
}

void KeypadDispatcher::pass() {
    // The lamp row reaches the panel once, at the end of the scan: a lamp lit by the
    // last pass (a key taken, the reset, the mixer emptied) has shown for one scan
    // and goes out now; one lit by this pass shows until the next.
    runStep("acknowledge lamps", [&] {
        plant_.panel.lamp(Lamp::MixerEmptied) = 0;
        plant_.panel.lamp(Lamp::KeyTaken) = 0;
        plant_.panel.lamp(Lamp::MixingDone) = 0;
        io_.TenKeyLedOutPut(kPlantLampRow);
    });
    runStep("diagnostic panel", [&] { diagnosticPanel(); });
    runStep("screen", [&] { screenKeys(); });
    runStep("stop inputs", [&] { stopInputs(); });
    runStep("plant commands", [&] {
        if (plantCommandKeys()) acknowledge();
    });
    runStep("alarm keys", [&] {
        if (alarmKeys()) acknowledge();
    });
    rememberKeys();
}

void KeypadDispatcher::diagnosticPanel() {
    const PanelBits& panel = plant_.panel;
    if (!held(panel, keys::kShift) || !pressed(panel, keys::function(8))) return;
    // Shift with F1 or F5 belongs to the screens; the panel waits for a clean press.
    if (pressed(panel, keys::function(1)) || pressed(panel, keys::function(5))) return;
    mimic_.toggleDiagnosticPanel();
    acknowledge();
}

FunctionKeyCaptions KeypadDispatcher::functionKeysInFront() const {
    const int screen = plant_.ScreenNo;
    if (screen < 1 || screen > kMaxScreenNo) return {};
    const KeypadScreen* handler = screens_[static_cast<std::size_t>(screen)];
    return handler != nullptr ? handler->functionKeys() : FunctionKeyCaptions{};
}

void KeypadDispatcher::screenKeys() {
    const int screen = plant_.ScreenNo;
    if (screen < 1 || screen > kMaxScreenNo) return;
    KeypadScreen* handler = screens_[static_cast<std::size_t>(screen)];
    if (handler != nullptr && handler->handleKeypad(plant_.panel)) acknowledge();
}

void KeypadDispatcher::stopInputs() {
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        const int row = stopRow(s);
        const int bit = stopBit(s);
        if (plant_.panel.In[row][bit] == 1 && plant_.panel.InPrev[row][bit] == 0) commands_.scaleStopInput(s);
    }
}

bool KeypadDispatcher::plantCommandKeys() {
    const PanelBits& panel = plant_.panel;
    if (pressed(panel, keys::kContinuousWork)) return commands_.toggleContinuousWork();
    if (pressed(panel, keys::kAutoZero)) return commands_.toggleAutoZero();
    if (pressed(panel, keys::kAutomatic)) return commands_.toggleAutomatic();
    if (pressed(panel, keys::kWeighingStart)) return commands_.weighingStart();
    if (pressed(panel, keys::kDischargeStart)) return commands_.dischargeStart();
    if (pressed(panel, keys::kZero)) return commands_.zero();
    // With the shift key held, 5.8 is the main screen's running time reset.
    if (pressed(panel, keys::kZeroReset) && !held(panel, keys::kShift)) return commands_.zeroReset();
    if (pressed(panel, keys::kReset) && held(panel, keys::kShift)) {
        plant_.panel.lamp(Lamp::MixingDone) = 1;
        io_.TenKeyLedOutPut(kPlantLampRow);
        commands_.sequencerReset();
    }
    return false;
}

bool KeypadDispatcher::alarmKeys() {
    const std::optional<AlarmEntry> first = alarmAt(plant_.AlarmQueue, 1);
    if (!first) return false;
    const PanelBits& panel = plant_.panel;
    // Forced completions, an out-of-range zero and a discharge that did not end have a
    // second answer, which needs both hands: 1.3 held while 1.1 goes down.
    // Plant alarms carry other meanings in their code field and have one answer.
    const bool twoAnswers = !first->isPlantAlarm() &&
                            (first->code == kAlarmForcedWeighing || first->code == kAlarmForcedDischarge ||
                             first->code == kAlarmZeroRange || first->code == kAlarmDischargeStalled);
    if (pressed(panel, keys::kAlarmGo)) {
        if (twoAnswers && held(panel, keys::kBuzzerReset)) {
            commands_.aGoReset();
        } else {
            commands_.alarmGo();
        }
        return true;
    }
    if (pressed(panel, keys::kBuzzerReset)) {
        commands_.bzReset();
        return true;
    }
    return false;
}

void KeypadDispatcher::acknowledge() {
    plant_.panel.lamp(Lamp::KeyTaken) = 1;
    io_.TenKeyLedOutPut(kPlantLampRow);
}

void KeypadDispatcher::rememberKeys() {
    PanelBits& panel = plant_.panel;
    panel.KeyPrev = panel.Key;
    // The mixer's inputs are compared scan to scan by the mixer sequence; the stop
    // inputs here, so that a stop button held down stops its scale only once.
    for (int row : {kPlantInputRow, kStopRowLow, kStopRowHigh}) panel.InPrev[row] = panel.In[row];
}

}  // namespace kelmar
