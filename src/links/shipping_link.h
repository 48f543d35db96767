#pragma once
// The shipping-office link. The office's computer sends its list of truck
// orders; the link reads it off the line, puts it into `ReceivedOrders` and
// hands it on (the application hands it to the order merge), and acknowledges
// every list with "O". It tells the office "R" (send me the whole list) at
// start-up and when the link is switched on, "F" when it is switched off, and
// "N" when the head order has been finished. Answers leave through the scan's
// output queue, one per scan.
#include <functional>
#include <string>
#include <string_view>

#include "core/plant.h"
#include "links/link_status_view.h"
#include "links/ports.h"

namespace kelmar {

inline constexpr const char* kOrderReceivedText = "출하 Order 수신";
inline constexpr const char* kNoProtocolText = "해당 Protocol없음";
inline constexpr std::size_t kRxBufferLimit = 2048;  // characters
inline constexpr int kRxTicksPerRead = 5;            // a read happens on the sixth tick with bytes waiting

class ShippingLink {
public:
    /// Called when a list has been put into `ReceivedOrders` while the link is on, before
    /// it is acknowledged. The application wires it to the order merge.
    using ListReceived = std::function<void()>;

    /// Built once by the application; every reference outlives the link.
    ShippingLink(Plant& plant, Ports& ports, LinkStatusView& status, ListReceived listReceived);

    /// The receive tick, run by the 50 ms link timer unless the shipping port's lamp is lit:
    /// reads the port on the sixth tick that finds bytes waiting, keeps at most 2048
    /// characters, takes at most one frame and shows it; an order list received while the
    /// link is on goes into `ReceivedOrders` and is handed on; every list is acknowledged.
    void receiveTick();

    /// CommOutBuffer: queues a message for the shipping office (output kind 2).
    void commOutBuffer(std::string_view text);

    /// Sends "R" (the whole order list, please). Called at start-up whatever the link state.
    void requestOrderList() { commOutBuffer("R"); }

    /// Click on the link label: switches the link off (and tells "F") or on (tells "R").
    /// The plant commands end continuous work when it comes on.
    void switchLink();

    /// End of the head order's last batch: tells the office "N" while the link is on and
    /// returns whether it did; the caller then clears the head row (`clearHeadOrder`), as
    /// the next order comes with the office's next list.
    bool orderFinished();

    /// RxBuffer (code page 949 bytes) and RxTicks, for the status display and tests.
    const std::string& rxBuffer() const { return rxBuffer_; }
    int rxTicks() const { return rxTicks_; }

private:
    void handlePayload(const std::string& payload);

    Plant& plant_;
    Ports& ports_;
    LinkStatusView& status_;
    ListReceived listReceived_;
    std::string rxBuffer_;
    int rxTicks_ = 0;
};

/// ChehaCommOutPut: writes a message to the shipping port unless its lamp is lit; nothing
/// is reported either way. Called by the scan's output sink (PortOutputSink) for entries of kind 2.
void chehaCommOutPut(Ports& ports, std::string_view text);

}  // namespace kelmar
