#include "sim/printer_peer.h"

#include <algorithm>
#include <fstream>

#include "platform/frame_buffer.h"
#include "platform/cp949.h"

namespace kelmar {

std::string PrinterPeer::text() const { return cp949ToUtf8(bytes_); }

void PrinterPeer::forgetOldBytes() {
    if (bytes_.size() <= 2 * kKeptBytes) return;
    // Cut after a line feed (never part of a double-byte character) so that the bytes
    // kept still decode; bytes not yet in the capture file always stay.
    std::size_t cut = bytes_.find('\n', bytes_.size() - kKeptBytes);
    cut = cut == std::string::npos ? bytes_.size() - kKeptBytes : cut + 1;
    cut = std::min(cut, decodedUpTo_);
    bytes_.erase(0, cut);
    decodedUpTo_ -= cut;
}

Status PrinterPeer::pump() {
    Result<std::string> received = line_.readAll();
    if (!received) return received.error();
    bytes_ += *received;
    if (captureFile_.empty()) {
        decodedUpTo_ = bytes_.size();
        forgetOldBytes();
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
    forgetOldBytes();
    return {};
}

}  // namespace kelmar
