/*
 * Reads and writes the keypad panel's position and visibility under the per-user section "Keypad",
 * turning the stored texts into a KeypadPlace and back again.
 */
#include "config/keypad_place.h"

#include <charconv>
#include <optional>
#include <string>

#include "config/registry.h"
#include "core/format.h"
#include "platform/settings_store.h"

namespace kelmar {
namespace {

constexpr const char* kSection = "Keypad";

// Accepts only a whole decimal number that fills the whole text: "-5" gives -5, while "", "12 " or
// "+3" give nothing.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

KeypadPlace loadKeypadPlace(const SettingsStore& store) {
    KeypadPlace place;
    const std::optional<int> x = wholeNumber(store.get(kRegistryApp, kSection, "Left"));
    const std::optional<int> y = wholeNumber(store.get(kRegistryApp, kSection, "Top"));
    // One readable coordinate without the other leaves the panel unplaced at 0, 0.
    if (x && y) {
        place.placed = true;
        place.x = *x;
        place.y = *y;
    }
    // A missing "Shown" reads as "1", so the panel shows until the operator hides it.
    place.shown = store.get(kRegistryApp, kSection, "Shown", "1") != "0";
    return place;
}

Status saveKeypadPlace(SettingsStore& store, const KeypadPlace& place) {
    // An unplaced panel leaves whatever Left and Top are stored; a failed Left write skips Top and
    // Shown.
    if (place.placed) {
        if (Status s = store.set(kRegistryApp, kSection, "Left", formatNumber(place.x, "0")); !s) return s;
        if (Status s = store.set(kRegistryApp, kSection, "Top", formatNumber(place.y, "0")); !s) return s;
    }
    return store.set(kRegistryApp, kSection, "Shown", place.shown ? "1" : "0");
}

}  // namespace kelmar
