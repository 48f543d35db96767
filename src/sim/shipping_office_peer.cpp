/*
 * Stores the office's last order list so that pump can resend it: sendOrderList records and frames
 * it, and pump logs each letter received and answers every "R" once a list exists.
 */
#include "sim/shipping_office_peer.h"

#include "platform/frame_buffer.h"

namespace kelmar {

Status ShippingOfficePeer::sendOrderList(const std::array<OrderToSend, 3>& orders, bool withSites) {
    list_ = orders;
    withSites_ = withSites;
    hasList_ = true;
    return line_.write(std::string(1, kStx) + buildOrderListPayload(orders, withSites) + std::string(1, kEtx));
}

void ShippingOfficePeer::pump() {
    (void)line_.flush();
    const std::string received = line_.readAll().valueOr(std::string{});
    for (const char letter : received) {
        answers_.push_back(letter);
        // Each "R" gets its own resend, so two in one read send the list twice; write errors are
        // dropped.
        if (letter == 'R' && hasList_) (void)sendOrderList(list_, withSites_);
    }
}

}  // namespace kelmar
