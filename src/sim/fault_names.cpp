/*
 * Parses fault names into flags of SimFaults. Prefixed names carry a one-based scale, and
 * gate-stuck also a gate position; each number is checked against the plant's limits before it
 * indexes the arrays.
 */
#include "sim/fault_names.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace kelmar {

namespace {

// Accepts only a whole decimal number in 1..highest with nothing after it: "3" gives 3, while
// "3x", "", "0" or "-1" give nothing.
std::optional<int> numberIn(std::string_view text, int highest) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 1 || value > highest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Status applyFaultNamed(SimFaults& faults, const std::string& name) {
    const std::string_view n = name;
    if (n == "belt-stopped") {
        faults.beltStopped = true;
    } else if (n == "mixer-stopped") {
        faults.mixerStopped = true;
    } else if (n == "door-stuck") {
        faults.doorStuck = true;
    } else if (n == "door-slow") {
        // door-slow sets a factor rather than a flag; the model multiplies the door's travel time
        // by it.
        faults.doorSlowFactor = 3;
    } else if (n == "truck-never-rings") {
        faults.truckNeverRings = true;
    } else if (n.rfind("manual-", 0) == 0) {
        const auto s = numberIn(n.substr(7), kScaleRows);
        if (!s) return makeError("fault " + name + ": no such scale");
        faults.manualMode[*s] = true;
    } else if (n.rfind("dead-cell-", 0) == 0) {
        const auto s = numberIn(n.substr(10), kScaleRows);
        if (!s) return makeError("fault " + name + ": no such scale");
        faults.deadLoadCell[*s] = true;
    } else if (n.rfind("gate-stuck-", 0) == 0) {
        // "gate-stuck-" is 11 characters, so "gate-stuck-2-3" leaves "2-3", split at the first
        // dash into scale 2 and position 3; a missing dash or a third part such as "2-3-1" fails.
        const std::string_view rest = n.substr(11);
        const std::size_t dash = rest.find('-');
        const auto s = dash == std::string_view::npos ? std::nullopt : numberIn(rest.substr(0, dash), kScaleRows);
        const auto p = dash == std::string_view::npos ? std::nullopt : numberIn(rest.substr(dash + 1), kBinsPerScale);
        if (!s || !p) return makeError("fault " + name + ": no such scale or gate");
        faults.gateStuckOpen[*s][*p] = true;
    } else {
        return makeError("unknown fault \"" + name + "\"");
    }
    return {};
}

const char* faultNamesText() {
    return "belt-stopped, mixer-stopped, door-stuck, door-slow, truck-never-rings,\n"
           "manual-S, dead-cell-S, gate-stuck-S-P (S a scale, P a gate position)";
}

}  // namespace kelmar
