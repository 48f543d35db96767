/*
 * Scans the code page 949 receive buffers: cp949CharBytes decides one character's width from a
 * lead and trail pair, cp949CharCount walks the bytes with it, takeFrame cuts one STX..ETX frame
 * from the front, and readDigitsField reads a fixed numeric field of a payload.
 */
#include "platform/frame_buffer.h"

namespace kelmar {

std::size_t cp949CharBytes(std::string_view bytes, std::size_t pos) {
    // A last byte with no trail yet counts as one; e.g. B0 alone at the end gives 1, and once its
    // trail arrives the pair gives 2.
    if (pos + 1 >= bytes.size()) return 1;
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
    const bool isLead = lead >= 0x81 && lead <= 0xFE;
    const bool isTrail = (trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A) ||
                         (trail >= 0x81 && trail <= 0xFE);
    return isLead && isTrail ? 2 : 1;
}

std::size_t cp949CharCount(std::string_view bytes) {
    std::size_t count = 0;
    // Example: "A" followed by B0 A1 counts 2 characters.
    for (std::size_t pos = 0; pos < bytes.size(); pos += cp949CharBytes(bytes, pos)) ++count;
    return count;
}

std::optional<std::string> takeFrame(std::string& buffer) {
    // STX and ETX are below every trail byte of code page 949, so a plain byte search
    // cannot land inside a double-byte character.
    const auto etx = buffer.find(kEtx);
    const auto stx = buffer.find(kStx);
    if (etx == std::string::npos || stx == std::string::npos) return std::nullopt;
    std::optional<std::string> payload;
    // An ETX before any STX gives no payload: the bytes up to it are dropped and nothing is
    // returned.
    if (stx < etx) {
        // Example: STX a STX b ETX yields "b".
        const auto start = buffer.rfind(kStx, etx);
        payload = buffer.substr(start + 1, etx - start - 1);
    }
    // Bytes after the ETX stay for the next tick.
    buffer.erase(0, etx + 1);
    return payload;
}

long readDigitsField(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    // At most nine digits, so the value fits a long without overflow.
    if (field.empty() || field.size() > 9) return 0;
    long value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace kelmar
