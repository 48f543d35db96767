#pragma once
// The scan: the one periodic task that runs the plant, every 30 ms. It sends
// one queued output, refreshes the alarm display, reads the card, converts the
// weights, advances every scale's sequence by one step and updates the feeding
// and discharge pictures, in that order. Everything it works on lives in the
// plant tables; the scan keeps nothing of its own but the group blink.
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "control/alarms.h"
#include "control/output_sink.h"
#include "control/weighing_sequencer.h"
#include "core/plant.h"
#include "core/views.h"
#include "io/acquisition.h"
#include "io/io_image.h"

namespace kelmar {

class DischargeMixing;
class IoLinkGuard;

/// Scans a group's feeding pictures take for one blink.
inline constexpr int kBlinkScans = 30;
inline constexpr int kBlinkOffScan = 15;

class ScanCycle {
public:
    /// Built once by the application; every reference outlives the scan.
    ScanCycle(Plant& plant, IoImage& io, Acquisition& acquisition, WeighingSequencer& sequencer, Alarms& alarms,
              OutputSink& output, MimicView& mimic);

    /// One scan. Called by the 30 ms timer in the program and by the loops of the
    /// simulator and tests on a virtual clock. A late scan is not made up.
    void scanTick();

    /// Adds the mixer, truck and loading steps after the scale pass. Called once by
    /// the application after it built the discharge and mixing sequences.
    void attachDischarge(DischargeMixing* discharge) { discharge_ = discharge; }

    /// Puts the card's exchange around the scan: at its start the inputs come in (and a
    /// lost link holds the plant), at its end the rows written go out. Called once by
    /// the application; without it the card is read and written call by call.
    void attachLinkGuard(IoLinkGuard* guard) { linkGuard_ = guard; }

    /// The scan's last step: the operator keypad. Set once by the application
    /// after the screens are built; without it the scan ends with the pictures.
    void setKeypadPass(std::function<void()> pass) { keypadPass_ = std::move(pass); }

private:
    void scanPlant();
    void dispatchOutput();
    void showDischarging();
    void blinkFeeding(GroupState& group, int first, int last);
    template <typename Work>
    void runStep(const char* name, Work&& work, int scale = 0);

    Plant& plant_;
    IoImage& io_;
    Acquisition& acquisition_;
    WeighingSequencer& sequencer_;
    Alarms& alarms_;
    OutputSink& output_;
    MimicView& mimic_;
    DischargeMixing* discharge_ = nullptr;
    IoLinkGuard* linkGuard_ = nullptr;
    std::function<void()> keypadPass_;
    std::map<std::string, std::string> lastFaults_;  // by step: the fault last reported to the diagnostic log
};

}  // namespace kelmar
