#pragma once
// The ammeter unit measures the currents of the mixer and other motors. Every
// 200 ms the plant asks it with "Q"; it answers STX, 16 values of 4 digits,
// ETX. The values land in AmmeterRaw, where each current channel picks the
// entry its `Source` names.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/plant.h"
#include "links/link_status_view.h"
#include "links/ports.h"

namespace kelmar {

inline constexpr std::size_t kAmBufferLimit = 500;  // characters
inline constexpr int kAmmeterPayloadChars = 64;
inline constexpr int kAmmeterFieldChars = 4;

/// The payload padded with blanks or cut to 64 characters, as it is shown and read.
/// Called by the receive tick.
std::string fitAmmeterPayload(std::string_view payload);

/// Reads the 16 four-character fields of an ammeter payload (any length; it is fitted to
/// 64 first). A field that is not a number reads 0. Called by the receive tick.
std::array<int, kAmmeterCount> parseAmmeterPayload(std::string_view payload);

class AmmeterLink {
public:
    /// Built once by the application; the references outlive the link.
    AmmeterLink(Plant& plant, Ports& ports, LinkStatusView& status);

    /// The poll, every 200 ms: writes "Q" to the ammeter port unless its lamp is lit.
    void pollTick();

    /// The receive, every 50 ms unless the ammeter port's lamp is lit: reads everything
    /// waiting, keeps at most 500 characters, takes at most one frame and stores its 16
    /// values in AmmeterRaw.
    void receiveTick();

    /// AmBuffer (code page 949 bytes as received), for tests.
    const std::string& buffer() const { return buffer_; }

private:
    Plant& plant_;
    Ports& ports_;
    LinkStatusView& status_;
    std::string buffer_;
};

}  // namespace kelmar
