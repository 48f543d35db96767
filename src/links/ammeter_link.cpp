#include "links/ammeter_link.h"

#include "platform/frame_buffer.h"
#include "platform/cp949.h"

namespace kelmar {

std::string fitAmmeterPayload(std::string_view payload) {
    std::string text(payload.substr(0, std::min<std::size_t>(payload.size(), kAmmeterPayloadChars)));
    text.resize(kAmmeterPayloadChars, ' ');
    return text;
}

std::array<int, kAmmeterCount> parseAmmeterPayload(std::string_view payload) {
    const std::string text = fitAmmeterPayload(payload);
    std::array<int, kAmmeterCount> values{};
    for (int i = 0; i < kAmmeterCount; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<int>(
            readDigitsField(std::string_view(text).substr(static_cast<std::size_t>(i * kAmmeterFieldChars),
                                                          kAmmeterFieldChars)));
    }
    return values;
}

AmmeterLink::AmmeterLink(Plant& plant, Ports& ports, LinkStatusView& status)
    : plant_(plant), ports_(ports), status_(status) {}

void AmmeterLink::pollTick() { ports_.writeText(kAmmeterRole, "Q"); }

void AmmeterLink::receiveTick() {
    if (ports_.lampLit(kAmmeterRole)) return;
    SerialPort& port = ports_.port(kAmmeterRole);
    // The unit's answers are read as they come, so a line the look before the tick found
    // with input is read at once: asking how much waits first would cost two more calls
    // into the kernel for the same bytes. A read on a quiet line returns nothing.
    if (!ports_.quiet(kAmmeterRole)) {
        Result<std::string> read = port.readAll();
        if (read) {
            buffer_ += *read;
            ports_.noteDrained(kAmmeterRole);
        }
        // Only a read makes the buffer longer, so it is counted after one; no more bytes than
        // the limit cannot be more characters, so only a longer buffer is counted at all.
        if (buffer_.size() > kAmBufferLimit && cp949CharCount(buffer_) > kAmBufferLimit) buffer_.clear();
    }
    if (buffer_.empty()) return;

    const std::optional<std::string> payload = takeFrame(buffer_);
    if (!payload || payload->empty()) return;
    // The unit sends ASCII digits; the payload is fitted by bytes, so a stray double-byte
    // character only spoils the fields it falls in.
    status_.ammeterFrame = cp949ToUtf8(fitAmmeterPayload(*payload));
    const auto values = parseAmmeterPayload(*payload);
    for (int i = 1; i <= kAmmeterCount; ++i) plant_.AmmeterRaw[i] = values[static_cast<std::size_t>(i - 1)];
}

}  // namespace kelmar
