#include "links/shipping_link.h"

#include "core/alarm_queue.h"
#include "core/format.h"
#include "platform/frame_buffer.h"
#include "platform/shipping_frame.h"
#include "orders/order_queue.h"
#include "platform/cp949.h"

namespace kelmar {
namespace {

// The first design row whose number matches, as planning looks it up.
const DesignRow* findDesign(const Plant& plant, double sn) {
    for (const DesignRow& row : plant.designTable) {
        if (val(row.SN) == sn) return &row;
    }
    return nullptr;
}

}  // namespace

ShippingLink::ShippingLink(Plant& plant, Ports& ports, LinkStatusView& status, MainScreenView& main,
                           MimicView& mimic, OrderMergeActions& actions)
    : plant_(plant), ports_(ports), status_(status), main_(main), mimic_(mimic), actions_(actions) {
    status_.onOff = plant_.ShippingLinkOn ? "On" : "Off";
}

void ShippingLink::commOutBuffer(std::string_view text) { plant_.OutQueue.push_back({OutKind::ShippingFrame, std::string(text)}); }

void ShippingLink::receiveTick() {
    if (ports_.lampLit(kShippingRole)) return;
    SerialPort& port = ports_.port(kShippingRole);

    // The office's program writes a list in pieces; waiting six ticks (about 300 ms) after
    // the first bytes lets the whole list arrive before it is read.
    if (port.bytesWaiting().valueOr(0) > 0) {
        if (++rxTicks_ > kRxTicksPerRead) {
            rxTicks_ = 0;
            rxBuffer_ += port.readAll().valueOr(std::string{});
        }
    }
    if (cp949CharCount(rxBuffer_) > kRxBufferLimit) rxBuffer_.clear();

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
        mergeReceivedOrders();
    }
    // Every list is acknowledged, even one the plant does not use while the link is off.
    commOutBuffer("O");
}

void ShippingLink::setOrderRow(int row, const OrderEntry& received) {
    OrderEntry& order = plant_.orders[row];
    order.SN = received.SN;
    order.M3 = received.M3;
    order.CarNo = received.CarNo;
    order.Site = received.Site;
    // A row the office fills is a new order: it has not been started.
    order.Started.clear();
    const DesignRow* design = received.empty() ? nullptr : findDesign(plant_, received.SN);
    order.Na = design != nullptr ? trimmed(design->Na) : std::string(11, ' ');
}

void ShippingLink::mergeReceivedOrders() {
    OrderEntry& head = plant_.orders[1];
    if (!head.empty() && !head.Started.empty()) {
        // The head order is being weighed: its plan stays, only the orders behind it change.
        for (int row = 2; row <= 3; ++row) setOrderRow(row, plant_.receivedOrders[row]);
        actions_.showOrderRows(2, 3);
        return;
    }
    for (int row = 1; row <= 3; ++row) setOrderRow(row, plant_.receivedOrders[row]);
    actions_.showOrderRows(1, 3);

    auto& lamp = plant_.panel.Lamp;
    if (!head.empty()) {
        if (findDesign(plant_, head.SN) == nullptr) {
            // The order waits unplanned; the alarm queue puts this one in front of the
            // others so the operator sees at once why nothing can start.
            raiseAlarm(plant_.AlarmQueue, AlarmEntry{kAlarmUnknownDesign, kAlarmNoBin, 0, true});
            blockStart();
            return;
        }
        // A volume of 0 (a damaged or empty field) gives no batch to weigh; the order
        // waits in the queue like one that planning refuses.
        if (head.M3 <= 0) {
            blockStart();
            return;
        }
        lamp[1][3] = 1;
        actions_.writeLampRow(kPlantLampRow);
        actions_.clearBatchSummary();
        if (!actions_.planHeadOrder()) {
            blockStart();
            return;
        }
        mimic_.gsLine.text = "G.S 계량가능";
        mimic_.cwaLine.text = "C.W.A 계량가능";
        lamp[2][1] = 1;
        main_.commands[Command::WeighingStart].foreColour = kRed;
        actions_.writeLampRow(kModeLampRow);
        return;
    }
    lamp[2][1] = 0;
    main_.commands[Command::WeighingStart].foreColour = kGrey;
    actions_.clearBatchSummary();
    actions_.showNoTargets();
    mimic_.gsLine.text = "G.S 계량대기";
    mimic_.cwaLine.text = "C.W.A 계량대기";
    actions_.writeLampRow(kModeLampRow);
}

void ShippingLink::blockStart() {
    // The plan still in the tables belongs to an earlier order; it must not be started
    // under the new head order's name.
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    main_.commands[Command::WeighingStart].foreColour = kGrey;
    actions_.writeLampRow(kModeLampRow);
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
    plant_.panel.lamp(Lamp::ContinuousWork) = 0;
    main_.commands[Command::ContinuousWork].foreColour = kGrey;
    actions_.writeLampRow(kModeLampRow);
}

void ShippingLink::orderFinished() {
    if (!plant_.ShippingLinkOn) return;
    commOutBuffer("N");
    clearHeadOrder(plant_, mimic_);
}

void chehaCommOutPut(Ports& ports, std::string_view text) { ports.writeText(kShippingRole, text); }

}  // namespace kelmar
