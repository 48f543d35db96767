#pragma once
// The keypad pass, the last step of every scan. It hands the keys to the screen
// in front, stops scales whose stop input rose, runs the plant command keys
// (which act on every screen), answers the first alarm, and finally remembers
// the keys so that a held key acts only once. Each key a handler takes lights
// the acknowledge lamp (1.7) for the operator.
#include <array>
#include <map>
#include <string>

#include "control/plant_commands.h"
#include "control/scan_cycle.h"
#include "core/plant.h"
#include "io/io_image.h"
#include "screens/key_map.h"
#include "screens/mimic_model.h"

namespace kelmar {

/// Highest `ScreenNo` a screen can register under.
inline constexpr int kMaxScreenNo = 30;

class KeypadDispatcher final : public ScanPass {
public:
    /// Built once by the application; every reference outlives the dispatcher.
    KeypadDispatcher(Plant& plant, IoImage& io, PlantCommands& commands, MimicModel& mimic);
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    /// Registers the keypad handler of screen `screenNo` (1..30). Called by the
    /// application for every screen model it builds; a screen without a handler
    /// takes no keys.
    void attach(int screenNo, KeypadScreen& screen);

    /// The keypad pass; run by the scan as its last step on every scan.
    void pass() override;

    /// What F1..F8 do on the screen in front, for the on-screen keypad's keys;
    /// all empty while no handler serves that screen.
    FunctionKeyCaptions functionKeysInFront() const;

private:
    template <typename Work>
    void runStep(const char* name, Work&& work);
    void diagnosticPanel();
    void screenKeys();
    void stopInputs();
    bool plantCommandKeys();
    bool alarmKeys();
    void acknowledge();
    void rememberKeys();

    Plant& plant_;
    IoImage& io_;
    PlantCommands& commands_;
    MimicModel& mimic_;
    std::array<KeypadScreen*, kMaxScreenNo + 1> screens_{};
    std::map<std::string, std::string> lastFaults_;  // by step: the fault last written to the diagnostic log
};

}  // namespace kelmar
