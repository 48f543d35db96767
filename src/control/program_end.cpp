/*
 * Ends the work by running a fixed list of named steps over the plant tables, the I/O image and
 * the settings store. Each step is wrapped by runStep, so a thrown exception or a failed status
 * becomes one report entry and one diagnostic line, and the next step still runs.
 */
#include "control/program_end.h"

#include <exception>
#include <string>

#include "config/dosing_store.h"
#include "config/registry.h"
#include "config/settings_block.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/settings_store.h"

namespace kelmar {
namespace {

// Lamp rows 1 to 4 are the ones cleared and written to the keypad LEDs here.
constexpr int kLampRowsOff = 4;

// One step of the end: a failure is noted and the next step runs all the same.
template <typename Work>
void runStep(ProgramEndReport& report, const char* name, Work&& work) {
    Status status;
    try {
        status = work();
    } catch (const std::exception& e) {
        status = makeError(e.what());
    }
    // A successful status converts to true; only failures are logged and recorded.
    if (status) return;
    const std::string message = std::string(name) + ": " + status.error().message;
    diag().write("end of work", message);
    report.skipped.push_back(Error{message});
}

}  // namespace

ProgramEndReport programEnd(Plant& plant, IoImage& io, SettingsStore& store, const ScanTime& time) {
    ProgramEndReport report;
    runStep(report, "mixer running time", [&]() -> Status {
        // A MixStart of 0 means no run is being timed; otherwise the current run is added up to
        // this scan and the stamp cleared, so a later addition cannot count it twice.
        if (plant.mixer.MixStart != 0) {
            plant.MixerRunSeconds += elapsedSeconds(time.seconds, plant.mixer.MixStart);
            plant.mixer.MixStart = 0;
        }
        packMixerRunSeconds(plant);
        return {};
    });
    runStep(report, "dosing steps", [&]() -> Status {
        Status first;
        for (int row = 1; row <= kDosingRows; ++row) {
            Status saved = saveDosingStepRow(plant, row);
            // Every row is attempted; once `first` holds a failure it is false and stays, so only
            // the first failure is returned.
            if (!saved && first) first = saved;
        }
        return first;
    });
    runStep(report, "bin ranges", [&]() -> Status {
        packBinRanges(plant);
        return {};
    });
    runStep(report, "scale parameters", [&] { return saveScaleParameters(plant); });
    runStep(report, "setting text 24", [&]() -> Status {
        plant.settings.text(SettingText::Reserve24) = std::string(32, ' ');
        return {};
    });
    runStep(report, "outputs off", [&]() -> Status {
        for (int row = 1; row <= kOutputRows; ++row) {
            plant.outputImage[row].fill(0);
            // Each row is written right after it is cleared, so the card sees every output off.
            io.Io192OutPut(row);
        }
        return {};
    });
    // The bell and automatic modes are kept in their lamps: stored before the lamps go out.
    runStep(report, "IoAutoChebell", [&] { return saveIoAutoChebell(plant, store); });
    runStep(report, "lamps off", [&]() -> Status {
        for (int row = 1; row <= kLampRowsOff; ++row) {
            plant.panel.Lamp[row].fill(0);
            io.TenKeyLedOutPut(row);
        }
        return {};
    });
    runStep(report, "PrLine", [&] { return savePrintLine(plant, store); });
    runStep(report, "settings", [&] { return saveSettings(plant); });
    runStep(report, "ChehaOnOff", [&] { return saveShippingLinkSwitch(plant, store); });
    return report;
}

}  // namespace kelmar
