/*
 * Reads and writes the controller's per-user values through SettingsStore under application
 * QuPanel, section SetG, moving them between their stored texts and fields of Plant. Loading keeps
 * the first failure while still running every step. Each save writes one key through put, which
 * logs any failure before handing it back.
 */
#include "config/registry.h"

#include "config/access_code.h"
#include "core/composition.h"
#include "platform/packed_writer.h"
#include "core/format.h"
#include "platform/clock.h"
#include "platform/diag_log.h"
#include "platform/settings_store.h"

namespace kelmar {
namespace {

std::string get(const SettingsStore& store, std::string_view key) {
    return store.get(kRegistryApp, kRegistrySection, key);
}

// A store failure is logged with the key and the error text, then returned unchanged.
Status put(SettingsStore& store, std::string_view key, std::string_view value) {
    auto status = store.set(kRegistryApp, kRegistrySection, key, value);
    if (!status) diag().write("settings", "cannot store " + std::string(key) + ": " + status.error().message);
    return status;
}

// Keeps the first failure of a run of steps that all go on.
void keepFirst(Status& first, const Status& next) {
    if (first && !next) first = next;
}

// The key for message n, e.g. n 3 gives "StgMeS3".
std::string messageKey(int n) { return "StgMeS" + std::to_string(n); }

// Any non-zero value, negative too, lights the lamp.
int bit(double value) { return value != 0 ? 1 : 0; }

}  // namespace

std::string ioAutoChebellText(std::string_view stored) {
    // Anything but 8 characters, empty included, reads as all zeros, which turns both modes off
    // and the counter to 0.
    return textLength(stored) == 8 ? std::string(stored) : std::string("00000000");
}

std::string loadSetupDate(SettingsStore& store, const Clock& clock) {
    std::string date = get(store, "SetupDate");
    // A stored date of 4 or fewer characters is replaced by today's; a failed store is only
    // logged, and the new date is still returned.
    if (textLength(date) < 5) {
        date = formatDate(clock.now(), "yyyy-mm-dd");
        (void)put(store, "SetupDate", date);
    }
    return date;
}

Status loadRegistryValues(Plant& plant, SettingsStore& store) {
    Status first;
    keepFirst(first, prepareAccessCodes(store));

    // The counter read from IoAutoChebell four lines below replaces this one.
    plant.PrintLineCount = static_cast<int>(val(get(store, "PrLine")));
    const std::string modes = ioAutoChebellText(get(store, "IoAutoChebell"));
    plant.panel.lamp(Lamp::ShippingBellAuto) = bit(packedValue(modes, 1, 1));
    plant.panel.lamp(Lamp::Automatic) = bit(packedValue(modes, 2, 1));
    // Field 2 of width 2 is characters 3..4, so "10070000" gives bell 1, automatic 0 and counter
    // 7.
    plant.PrintLineCount = static_cast<int>(packedValue(modes, 2, 2));

    for (int n = 1; n <= kMessageCount; ++n) plant.settings.Messages[n] = get(store, messageKey(n));
    return first;
}

void loadShippingLinkSwitch(Plant& plant, const SettingsStore& store) {
    plant.ShippingLinkOn = val(store.get(kRegistryApp, kRegistrySection, "ChehaOnOff", "0")) != 0;
}

namespace {

// Bins 1..5 are gravel and 6..10 sand counted from 1, e.g. bin 7 is SandMeasured[2]; callers must
// keep bin within 1..10.
MeasuredMoisture& measuredOf(Plant& plant, int bin) {
    return bin <= 5 ? plant.aggregates.GravelMeasured[bin] : plant.aggregates.SandMeasured[bin - 5];
}

std::string probeKey(int bin) { return "Probe" + binName(bin); }

}  // namespace

void loadProbeSwitches(Plant& plant, const SettingsStore& store) {
    for (int bin = 1; bin <= 10; ++bin) {
        MeasuredMoisture& m = measuredOf(plant, bin);
        // Bins without a probe are skipped; a missing key reads "1", so only a stored "0" turns a
        // probe off, and nothing here turns one on.
        if (m.probe == ProbeSwitch::None) continue;
        if (store.get(kRegistryApp, kRegistrySection, probeKey(bin), "1") == "0") m.probe = ProbeSwitch::Off;
    }
}

Status saveProbeSwitch(const Plant& plant, SettingsStore& store, int bin) {
    // Checked before measuredOf, which has no range check of its own.
    if (bin < 1 || bin > 10) return makeError("no aggregate bin " + std::to_string(bin));
    const MeasuredMoisture& m = measuredOf(const_cast<Plant&>(plant), bin);
    return put(store, probeKey(bin), m.probe == ProbeSwitch::Off ? "0" : "1");
}

Status saveIoAutoChebell(const Plant& plant, SettingsStore& store) {
    // Bell on, automatic off and counter 7 give "1" + "0" + "07" + "0000" = "10070000", exactly
    // the 8 characters ioAutoChebellText accepts.
    const std::string text = std::to_string(plant.panel.lamp(Lamp::ShippingBellAuto) != 0 ? 1 : 0) +
                             std::to_string(plant.panel.lamp(Lamp::Automatic) != 0 ? 1 : 0) +
                             packField(plant.PrintLineCount, "00", 2, "IoAutoChebell printer line counter") + "0000";
    return put(store, "IoAutoChebell", text);
}

Status savePrintLine(const Plant& plant, SettingsStore& store) {
    return put(store, "PrLine", formatNumber(plant.PrintLineCount, "0"));
}

Status saveShippingLinkSwitch(const Plant& plant, SettingsStore& store) {
    return put(store, "ChehaOnOff", plant.ShippingLinkOn ? "1" : "0");
}

Status saveMessage(Plant& plant, SettingsStore& store, int n, std::string_view text) {
    // An out-of-range number is logged and changes neither memory nor the store.
    if (n < 1 || n > kMessageCount) {
        const std::string message = "message number " + std::to_string(n) + " outside 1..8";
        diag().write("settings", message);
        return makeError(message);
    }
    // Memory changes before the store write, so a failed write still keeps the text for this run.
    plant.settings.Messages[n] = std::string(text);
    return put(store, messageKey(n), text);
}

Status saveZeroOffsetCopy(SettingsStore& store, std::string_view packed) { return put(store, "SpanEd", packed); }

}  // namespace kelmar
