#include "orders/order_merge.h"

#include <string>

#include "core/alarm_queue.h"
#include "core/format.h"
#include "designs/design_store.h"

namespace kelmar {

void OrderMerge::setOrderRow(int row, const OrderEntry& received) {
    OrderEntry& order = plant_.orders[row];
    order.SN = received.SN;
    order.M3 = received.M3;
    order.CarNo = received.CarNo;
    order.Site = received.Site;
    // A row the office fills is a new order: it has not been started.
    order.Started.clear();
    const int design = received.empty() ? 0 : findDesignRow(plant_, received.SN);
    order.Na = design > 0 ? trimmed(plant_.designTable[static_cast<std::size_t>(design - 1)].Na)
                          : std::string(11, ' ');
}

void OrderMerge::mergeReceivedOrders() {
    OrderEntry& head = plant_.orders[1];
    if (!head.empty() && !head.Started.empty()) {
        // The head order is being weighed: its plan stays, only the orders behind it change.
        for (int row = 2; row <= 3; ++row) setOrderRow(row, plant_.receivedOrders[row]);
        actions_.showOrderRows(2, 3);
        return;
    }
    for (int row = 1; row <= 3; ++row) setOrderRow(row, plant_.receivedOrders[row]);
    actions_.showOrderRows(1, 3);

    if (!head.empty()) {
        if (findDesignRow(plant_, head.SN) == 0) {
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
        plant_.panel.lamp(Lamp::Planning) = 1;
        actions_.writeLampRow(kPlantLampRow);
        actions_.clearBatchSummary();
        if (!actions_.planHeadOrder()) {
            blockStart();
            return;
        }
        mimic_.gsLine.text = "G.S 계량가능";
        mimic_.cwaLine.text = "C.W.A 계량가능";
        plant_.panel.lamp(Lamp::WeighingStart) = 1;
        main_.commands[Command::WeighingStart].foreColour = kRed;
        actions_.writeLampRow(kModeLampRow);
        return;
    }
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    main_.commands[Command::WeighingStart].foreColour = kGrey;
    actions_.clearBatchSummary();
    actions_.showNoTargets();
    mimic_.gsLine.text = "G.S 계량대기";
    mimic_.cwaLine.text = "C.W.A 계량대기";
    actions_.writeLampRow(kModeLampRow);
}

void OrderMerge::blockStart() {
    // The plan still in the tables belongs to an earlier order; it must not be started
    // under the new head order's name.
    plant_.panel.lamp(Lamp::WeighingStart) = 0;
    main_.commands[Command::WeighingStart].foreColour = kGrey;
    actions_.writeLampRow(kModeLampRow);
}

}  // namespace kelmar
