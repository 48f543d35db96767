/*
 * Plays the ammeter's end of the serial link: pump answers each polling "Q" with a frame built
 * from the channel values.
 */
#include "sim/ammeter_peer.h"

#include <algorithm>

#include "core/format.h"
#include "core/plant.h"
#include "platform/frame_buffer.h"

namespace kelmar {

std::string AmmeterPeer::frame() const {
    std::string text(1, kStx);
    for (int channel = 1; channel <= kAmmeterCount; ++channel) {
        // Without a value function every channel reports 0.
        const double raw = value_ ? std::clamp(value_(channel), 0.0, 9999.0) : 0.0;
        text += formatNumber(raw, "0000");
    }
    text.push_back(kEtx);
    return text;
}

void AmmeterPeer::pump() {
    (void)line_.flush();
    const std::string received = line_.readAll().valueOr(std::string{});
    // Two "Q"s in one read get two frames; every other byte is dropped.
    for (const char c : received) {
        if (c != 'Q') continue;
        ++polls_;
        (void)line_.write(frame());
    }
}

}  // namespace kelmar
