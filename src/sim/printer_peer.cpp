#include "sim/printer_peer.h"

#include <fstream>

#include "platform/frame_buffer.h"
#include "platform/cp949.h"

namespace kelmar {

std::string PrinterPeer::text() const { return cp949ToUtf8(bytes_); }

Status PrinterPeer::pump() {
    Result<std::string> received = line_.readAll();
    if (!received) return received.error();
    bytes_ += *received;
    if (captureFile_.empty()) {
        decodedUpTo_ = bytes_.size();
        return {};
    }
    // Decode whole characters only: a double-byte character may be split between reads.
    std::size_t end = decodedUpTo_;
    while (end < bytes_.size()) {
        const std::size_t n = cp949CharBytes(bytes_, end);
        const auto lead = static_cast<unsigned char>(bytes_[end]);
        if (n == 1 && lead >= 0x81 && lead <= 0xFE && end + 1 == bytes_.size()) break;  // trail still to come
        end += n;
    }
    if (end == decodedUpTo_) return {};
    std::ofstream out(captureFile_, std::ios::binary | std::ios::app);
    out << cp949ToUtf8(std::string_view(bytes_).substr(decodedUpTo_, end - decodedUpTo_));
    out.flush();
    if (!out) return makeError("cannot write " + captureFile_.string());
    decodedUpTo_ = end;
    return {};
}

}  // namespace kelmar
