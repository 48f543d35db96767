#include "control/scan_cycle.h"

#include <algorithm>
#include <exception>
#include <string>

#include "control/discharge_mixing.h"
#include "control/io_link_guard.h"
#include "platform/diag_log.h"

namespace kelmar {

ScanCycle::ScanCycle(Plant& plant, IoImage& io, Acquisition& acquisition, WeighingSequencer& sequencer,
                     Alarms& alarms, OutputSink& output, MimicView& mimic, ScanPasses passes)
    : plant_(plant),
      io_(io),
      acquisition_(acquisition),
      sequencer_(sequencer),
      alarms_(alarms),
      output_(output),
      mimic_(mimic),
      passes_(passes) {}

void ScanCycle::scanTick() {
    // The passes set bits in the output image and mark their rows; the rows reach the
    // card together at the end, so the card sees the image of a whole scan and each
    // row at most once. A networked card then sends them in its one exchange.
    io_.beginScan();
    const bool exchanging = passes();
    io_.endScan();
    if (exchanging) runStep("exchange end", [&] { passes_.linkGuard->endScan(); });
}

bool ScanCycle::passes() {
    runStep("output", [&] { dispatchOutput(); });
    // The card's inputs of this scan come in one exchange; while the card cannot reach
    // the plant nothing is read and no sequence moves.
    const bool exchanging = plant_.IoEnabled == 1 && passes_.linkGuard != nullptr;
    bool readable = true;
    if (exchanging) runStep("exchange", [&] { readable = passes_.linkGuard->beginScan(); });
    runStep("alarm display", [&] { alarms_.refreshDisplay(); });
    // Without the card nothing is read and no sequence moves; queued output and
    // the alarm text still go on.
    if (plant_.IoEnabled != 1) return false;
    if (readable) scanPlant();
    return exchanging;
}

void ScanCycle::scanPlant() {
    runStep("currents", [&] { acquisition_.readCurrents(); });
    runStep("load cells", [&] { acquisition_.readCounts(); });
    runStep("inputs", [&] { io_.scanInputs(); });
    runStep("weights", [&] { acquisition_.convertWeights(); });

    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        runStep("scale", [&] { sequencer_.step(s); }, s);
    }
    if (passes_.probes != nullptr) runStep("moisture probes", [&] { passes_.probes->pass(); });

    runStep("discharge pictures", [&] { showDischarging(); });
    runStep("feeding pictures", [&] {
        WeighingGroups& groups = sequencer_.groups();
        blinkFeeding(groups.gs, 1, std::min(plant_.GsScaleCount, scales));
        blinkFeeding(groups.cwa, plant_.GsScaleCount + 1, scales);
    });
    if (DischargeMixing* discharge = passes_.discharge; discharge != nullptr) {
        runStep("mixer", [&] { discharge->mixerStep(); });
        runStep("truck call", [&] { discharge->truckCallTimer(); });
        runStep("truck", [&] { discharge->truckStep(); });
        runStep("loading cycle", [&] { discharge->loadingStep(); });
        runStep("mixer running time", [&] { discharge->mixerRunningTime(); });
    }
    if (passes_.keypad != nullptr) runStep("keypad", [&] { passes_.keypad->pass(); });
}

template <typename Work>
void ScanCycle::runStep(const char* name, Work&& work, int scale) {
    // A fault in one step (a table index out of its range) must not stop the
    // plant: the step is skipped for this scan and the others go on. The
    // maintainer hears of it once, not 33 times a second.
    try {
        work();
    } catch (const std::exception& e) {
        const std::string step = std::string(name) + (scale > 0 ? " " + std::to_string(scale) : std::string());
        std::string& last = lastFaults_[step];
        if (last != e.what()) diag().write("scan", step + ": " + e.what());
        last = e.what();
    }
}

void ScanCycle::dispatchOutput() { sendQueuedOutput(plant_, output_); }

void ScanCycle::showDischarging() {
    const int scales = std::clamp(plant_.ScaleCount, 0, kScaleRows);
    for (int s = 1; s <= scales; ++s) {
        mimic_.scales[s].discharging = plant_.outputImage[plant_.scales[s].OutRow][kDischargeBit] == 1;
    }
}

void ScanCycle::blinkFeeding(GroupState& group, int first, int last) {
    if (group.weighing) group.blink = group.blink % kBlinkScans + 1;
    for (int s = std::max(first, 1); s <= last; ++s) {
        MimicScaleView& view = mimic_.scales[s];
        const Step step = plant_.scales[s].step;
        if (!group.weighing || !isFeeding(step)) {
            view.feeding = false;
            continue;
        }
        if (group.blink == 1) {
            view.feeding = true;
            view.feedingWide = step == Step::Coarse;  // the wide picture for coarse feed, the narrow one while jogging
        } else if (group.blink == kBlinkOffScan) {
            view.feeding = false;
        }
    }
}

}  // namespace kelmar
