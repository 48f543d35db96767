// The calibration screen's slump panel: the slump meter's scaling (settings 1 and 2
// and the factor follow channel 1 of the ammeter screen and are only shown here) and
// the mixing graph's range (settings 3 and 4), typed into their labels and taken by OK.
#include <string>

#include "core/format.h"
#include "platform/packed_writer.h"
#include "screens/calibration_model.h"
#include "screens/dialogs/confirm_dialog.h"

namespace kelmar {
namespace {

constexpr int kSlumpRawEntry = 17;  // RawCount's entry for the slump meter's channel
constexpr int kSlumpFieldWidth = 6;
constexpr const char* kSlumpFieldPattern = "000000";
// The largest limit a six-digit field of setting text 25 holds.
constexpr double kLargestSlumpLimit = 999999;

int settingOfSlot(int slot) { return slot == kSlotSlumpLowEntry ? 3 : 4; }

}  // namespace

void CalibrationModel::fillSlumpLabels() {
    const SettingsBlock& s = plant_.settings;
    for (int n = 1; n <= 4; ++n) {
        view_.slumpSettings[static_cast<std::size_t>(n - 1)] = formatNumber(decimalOf(s.SlumpSettings[n]), "0");
    }
    view_.slumpFactor = formatNumber(s.SlumpFactor, "0.0000000000");
}

void CalibrationModel::toggleSlumpPanel() {
    if (!view_.open) return;
    if (view_.entrySlot == kSlotSlumpLowEntry || view_.entrySlot == kSlotSlumpHighEntry) closeEntry();
    view_.slumpShown = !view_.slumpShown;
    if (view_.slumpShown) {
        fillSlumpLabels();
        refreshSlumpLive();
    }
}

bool CalibrationModel::openSlumpEntry(int setting) {
    if (!view_.slumpShown || (setting != 3 && setting != 4)) return false;
    const int slot = setting == 3 ? kSlotSlumpLowEntry : kSlotSlumpHighEntry;
    if (!openEntry(slot)) return false;
    main_.previousValue.text = view_.slumpSettings[static_cast<std::size_t>(setting - 1)];
    return true;
}

void CalibrationModel::acceptSlumpEntry(int slot, const std::string& text) {
    if (!view_.slumpShown || text.empty()) return;
    const double value = val(text);
    // A limit of 0 gives the graph no floor to stand on; one wider than its six-digit
    // field of setting text 25 could not be stored as typed.
    if (!(value > 0) || value > kLargestSlumpLimit) return;
    view_.slumpSettings[static_cast<std::size_t>(settingOfSlot(slot) - 1)] = formatNumber(value, "0");
}

bool CalibrationModel::confirmSlump() {
    if (!view_.open || !view_.slumpShown) return false;
    const double low = val(view_.slumpSettings[2]);
    const double high = val(view_.slumpSettings[3]);
    if (!(high - low > 0)) return false;
    SettingsBlock& s = plant_.settings;
    std::string packed;
    for (int n = 1; n <= 4; ++n) {
        const double value = val(view_.slumpSettings[static_cast<std::size_t>(n - 1)]);
        s.SlumpSettings[n] = static_cast<float>(value);
        packed += packField(value, kSlumpFieldPattern, kSlumpFieldWidth, "setting text 25 field " + std::to_string(n));
    }
    s.text(SettingText::SlumpSettings) = packed;
    fillSlumpLabels();
    if (graphRange_) graphRange_(low, high);
    return true;
}

void CalibrationModel::refreshSlumpLive() {
    if (!view_.slumpShown) return;
    view_.slumpLive = formatNumber(plant_.Slump, "0.0");
    view_.slumpRaw = formatNumber(plant_.RawCount[kSlumpRawEntry], "0");
}

}  // namespace kelmar
