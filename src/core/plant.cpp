#include "core/plant.h"

#include <stdexcept>
#include <string>

namespace kelmar {

Plant::Plant() {
    // The output row of each scale is wired, not configured: fix it once here.
    for (int s = 1; s <= kScaleRows; ++s) scales[s].OutRow = outRowOfScale(s);
}

MaterialSlot& Plant::material(int slot) {
    if (slot < 1 || slot > static_cast<int>(materialSlots.size())) {
        throw std::out_of_range("material slot " + std::to_string(slot));
    }
    return materialSlots[static_cast<std::size_t>(slot - 1)];
}

const MaterialSlot& Plant::material(int slot) const {
    return const_cast<Plant*>(this)->material(slot);
}

}  // namespace kelmar
