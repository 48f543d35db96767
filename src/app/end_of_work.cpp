// The end of work once the operator has confirmed it. The plant is left with every
// output and lamp off before the settings are written, so that a failing store can
// never leave a gate or the mixer door driven; each save runs on its own and a failing
// one is logged and skipped.
#include <string>

#include "app/application.h"
#include "app/application_parts.h"
#include "config/dosing_store.h"
#include "config/registry.h"
#include "config/settings_block.h"
#include "core/format.h"
#include "platform/diag_log.h"

namespace kelmar {

namespace {

constexpr int kLampRowsCleared = 4;

void logFailure(const std::string& step, const Status& status) {
    if (!status) diag().write("end of work", step + ": " + status.error().message);
}

}  // namespace

void Application::endOfWork() {
    if (ended_) return;
    ended_ = true;
    if (!parts_) return;

    if (plant_.mixer.MixStart != 0) {
        plant_.MixerRunSeconds += elapsedSeconds(env_.clock->secondsSinceMidnight(), plant_.mixer.MixStart);
        plant_.mixer.MixStart = 0;
    }
    packMixerRunSeconds(plant_);

    for (int row = 1; row <= kDosingRows; ++row) {
        logFailure("dosing row " + std::to_string(row), saveDosingStepRow(plant_, row));
    }
    packBinRanges(plant_);
    logFailure("scale dosing", saveScaleParameters(plant_));
    plant_.settings.Texts[24] = std::string(32, ' ');

    for (int row = 1; row <= kOutputRows; ++row) {
        for (int& bit : plant_.outputImage[row]) bit = 0;
        parts_->io.Io192OutPut(row);
    }
    logFailure("IoAutoChebell", saveIoAutoChebell(plant_, settings_));
    for (int row = 1; row <= kLampRowsCleared; ++row) {
        for (int& bit : plant_.panel.Lamp[row]) bit = 0;
        parts_->io.TenKeyLedOutPut(row);
    }
    logFailure("PrLine", savePrintLine(plant_, settings_));
    logFailure("settings", saveSettings(plant_));
    logFailure("ChehaOnOff", saveShippingLinkSwitch(plant_, settings_));
}

}  // namespace kelmar
