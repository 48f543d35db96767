#pragma once
// The shipping-office link. The office's computer sends its list of truck
// orders; the plant puts it into the order queue, plans the head order and
// acknowledges every list with "O". It tells the office "R" (send me the whole
// list) at start-up and when the link is switched on, "F" when it is switched
// off, and "N" when the head order has been finished. Answers leave through
// the scan's output queue, one per scan.
#include <string>
#include <string_view>

#include "core/plant.h"
#include "core/views.h"
#include "links/link_status_view.h"
#include "links/ports.h"

namespace kelmar {

inline constexpr const char* kOrderReceivedText = "출하 Order 수신";
inline constexpr const char* kNoProtocolText = "해당 Protocol없음";
inline constexpr std::size_t kRxBufferLimit = 2048;  // characters
inline constexpr int kRxTicksPerRead = 5;            // a read happens on the sixth tick with bytes waiting

/// What the order merge asks of planning, the panel and the screens. The application
/// implements it over OrderSet, TenKeyLedOutPut and the mimic.
class OrderMergeActions {
public:
    virtual ~OrderMergeActions() = default;
    /// OrderSet in mode 1: plans the head order. Called after a list put a plannable head.
    /// Returns whether the order was planned; one that planning refuses is not marked ready.
    virtual bool planHeadOrder() = 0;
    /// Writes keypad lamp row `row` to the panel (TenKeyLedOutPut). Called after lamp changes.
    virtual void writeLampRow(int row) = 0;
    /// Redraws rows first..last of the mimic's order grid from the queue.
    virtual void showOrderRows(int first, int last) = 0;
    /// Clears the mimic's batch summary (sizes empty, counts "  회"). Called before planning
    /// and when the queue ran empty.
    virtual void clearBatchSummary() = 0;
    /// Resets every scale's targets, gauges and material label and clears rows 1, 2 and 4
    /// of the material table. Called when a list leaves the queue empty.
    virtual void showNoTargets() = 0;
};

class ShippingLink {
public:
    /// Built once by the application; every reference outlives the link.
    ShippingLink(Plant& plant, Ports& ports, LinkStatusView& status, MainScreenView& main, MimicView& mimic,
                 OrderMergeActions& actions);

    /// The receive tick, run by the 50 ms link timer unless the shipping port's lamp is lit:
    /// reads the port on the sixth tick that finds bytes waiting, keeps at most 2048
    /// characters, takes at most one frame, shows it, and merges and acknowledges order lists.
    void receiveTick();

    /// CommOutBuffer: queues a message for the shipping office (output kind 2).
    void commOutBuffer(std::string_view text);

    /// Sends "R" (the whole order list, please). Called at start-up whatever the link state.
    void requestOrderList() { commOutBuffer("R"); }

    /// Click on the link label: switches the link off (and tells "F") or on (tells "R" and
    /// ends continuous work, which cannot run while orders come from the office).
    void switchLink();

    /// End of the head order's last batch while the link is on: tells the office "N" and
    /// clears the head row; the next order comes with the office's next list. Called by
    /// the end of batch.
    void orderFinished();

    /// Merges a received list (rows 1..3 of ReceivedOrders) into the queue and plans the
    /// new head order. Called by the receive tick when the link is on.
    void mergeReceivedOrders();

    /// RxBuffer (code page 949 bytes) and RxTicks, for the status display and tests.
    const std::string& rxBuffer() const { return rxBuffer_; }
    int rxTicks() const { return rxTicks_; }

private:
    void handlePayload(const std::string& payload);
    void setOrderRow(int row, const OrderEntry& received);
    void blockStart();

    Plant& plant_;
    Ports& ports_;
    LinkStatusView& status_;
    MainScreenView& main_;
    MimicView& mimic_;
    OrderMergeActions& actions_;
    std::string rxBuffer_;
    int rxTicks_ = 0;
};

/// ChehaCommOutPut: writes a message to the shipping port unless its lamp is lit; nothing
/// is reported either way. Called by the scan's output sink (PortOutputSink) for entries of kind 2.
void chehaCommOutPut(Ports& ports, std::string_view text);

}  // namespace kelmar
