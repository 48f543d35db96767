#pragma once
// The scan: the one periodic task that runs the plant, every 30 ms. It sends
// one queued output, refreshes the alarm display, reads the card, converts the
// weights, advances every scale's sequence by one step (the weighing steps and,
// through them, the group steps), updates the feeding and discharge pictures,
// runs the mixer, truck and loading steps and the keypad pass, in that order,
// and last writes the output rows the passes changed, each once, in row order.
// The passes are fixed when the scan is built. Everything it works on lives in
// the plant tables; the scan keeps nothing of its own but the group blink.
#include <map>
#include <string>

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

/// A pass the scan runs last, before the outputs are written: the operator
/// keypad (its dispatcher lives with the screens).
class ScanPass {
public:
    virtual void pass() = 0;

protected:
    ~ScanPass() = default;
};

/// Scans a group's feeding pictures take for one blink.
inline constexpr int kBlinkScans = 30;
inline constexpr int kBlinkOffScan = 15;

/// The passes a scan runs besides its own, fixed when it is built. Without them (the
/// tests' weighing rigs) the card is read and written call by call, nothing is
/// discharged and the scan ends with the pictures.
struct ScanPasses {
    IoLinkGuard* linkGuard = nullptr;     // the card's exchange around the scan (remote I/O)
    DischargeMixing* discharge = nullptr;  // the mixer, truck and loading steps after the scale pass
    ScanPass* keypad = nullptr;            // the operator keypad, the last pass
    ScanPass* probes = nullptr;            // the moisture probes, after the scale pass (they watch its gates)
};

class ScanCycle {
public:
    /// Built once by the application, after every part it runs; every reference
    /// outlives the scan.
    ScanCycle(Plant& plant, IoImage& io, Acquisition& acquisition, WeighingSequencer& sequencer, Alarms& alarms,
              OutputSink& output, MimicView& mimic, ScanPasses passes = {});

    /// One scan. Called by the 30 ms timer in the program and by the loops of the
    /// simulator and tests on a virtual clock. A late scan is not made up.
    void scanTick();

private:
    bool passes();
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
    const ScanPasses passes_;
    std::map<std::string, std::string> lastFaults_;  // by step: the fault last reported to the diagnostic log
};

}  // namespace kelmar
