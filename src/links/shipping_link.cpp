#include "links/shipping_link.h"

#include "core/format.h"
#include "platform/frame_buffer.h"
#include "platform/shipping_frame.h"
#include "platform/cp949.h"

namespace kelmar {

ShippingLink::ShippingLink(Plant& plant, Ports& ports, LinkStatusView& status, ListReceived listReceived)
    : plant_(plant), ports_(ports), status_(status), listReceived_(std::move(listReceived)) {
    status_.onOff = plant_.ShippingLinkOn ? "On" : "Off";
}

void ShippingLink::commOutBuffer(std::string_view text) { plant_.OutQueue.push_back({OutKind::ShippingFrame, std::string(text)}); }

void ShippingLink::receiveTick() {
    if (ports_.lampLit(kShippingRole)) return;
    SerialPort& port = ports_.port(kShippingRole);

    // The office's program writes a list in pieces; waiting six ticks (about 300 ms) after
    // the first bytes lets the whole list arrive before it is read.
    if (!ports_.quiet(kShippingRole) && port.bytesWaiting().valueOr(0) > 0) {
        if (++rxTicks_ > kRxTicksPerRead) {
            rxTicks_ = 0;
            Result<std::string> read = port.readAll();
            if (read) {
                rxBuffer_ += *read;
                ports_.noteDrained(kShippingRole);
            }
            // Only a read makes the buffer longer (taking a frame cuts it after an ETX, a
            // character of its own), so its characters are counted here and not on every
            // tick; a buffer of no more bytes than the limit cannot hold more characters.
            if (rxBuffer_.size() > kRxBufferLimit && cp949CharCount(rxBuffer_) > kRxBufferLimit) rxBuffer_.clear();
        }
    }

    const std::optional<std::string> payload = takeFrame(rxBuffer_);
    if (!payload || payload->empty()) return;
    handlePayload(*payload);
}

void ShippingLink::handlePayload(const std::string& payload) {
    const ShippingFrameKind kind = shippingFrameKind(payload.size());
    status_.receiveLine[0] = alignRight(std::to_string(payload.size()), "@@@");
    status_.receiveLine[1] = kind == ShippingFrameKind::Unknown ? kNoProtocolText : kOrderReceivedText;
    status_.receiveLine[2].clear();
    status_.receiveLine[3] = cp949ToUtf8(payload);
    if (kind == ShippingFrameKind::Unknown) return;

    if (plant_.ShippingLinkOn) {
        const auto orders = parseOrderList(payload);
        for (int k = 1; k <= kReceivedRows; ++k) {
            OrderEntry& row = plant_.receivedOrders[k];
            row = OrderEntry{};
            row.SN = (*orders)[k - 1].SN;
            row.M3 = (*orders)[k - 1].M3;
            row.CarNo = (*orders)[k - 1].CarNo;
            row.Site = (*orders)[k - 1].Site;
        }
        if (listReceived_) listReceived_();
    }
    // Every list is acknowledged, even one the plant does not use while the link is off.
    commOutBuffer("O");
}

void ShippingLink::switchLink() {
    if (plant_.ShippingLinkOn) {
        plant_.ShippingLinkOn = false;
        status_.onOff = "Off";
        commOutBuffer("F");
        return;
    }
    commOutBuffer("R");
    plant_.ShippingLinkOn = true;
    status_.onOff = "On";
}

bool ShippingLink::orderFinished() {
    if (!plant_.ShippingLinkOn) return false;
    commOutBuffer("N");
    return true;
}

void chehaCommOutPut(Ports& ports, std::string_view text) { ports.writeText(kShippingRole, text); }

}  // namespace kelmar
