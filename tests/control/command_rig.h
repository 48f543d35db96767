#pragma once
// The control rig with the operator's plant commands over it: the simulated
// 8-scale plant, the scan, and a shipping link on fake serial ports (its
// messages land in the scan's output queue).
#include <string>
#include <vector>

#include "control/control_rig.h"
#include "control/plant_commands.h"
#include "links/ports.h"
#include "links/shipping_link.h"
#include "orders/order_merge.h"
#include "orders/order_merge_actions.h"
#include "support/fake_serial_port.h"

namespace kelmar::testing {

class CommandRig {
public:
    explicit CommandRig(const ControlRig::PlantTweak& tweakPlant = {}, const ControlRig::SimTweak& tweakSim = {})
        : rig(tweakPlant, tweakSim) {}

    /// The shipping-office messages queued so far, oldest first.
    std::vector<std::string> shippingMessages() const {
        std::vector<std::string> texts;
        for (const OutItem& item : rig.plant.OutQueue) {
            if (item.kind == OutKind::ShippingFrame) texts.push_back(item.text);
        }
        return texts;
    }

    /// An order ready at the head of the queue: batch `batches`, set points on the
    /// first gravel, sand and cement bins, and the start lamp lit as planning leaves it.
    void readyOrder(int batches = 1) {
        Plant& p = rig.plant;
        p.orders[1].SN = 25;
        p.orders[1].M3 = 2.0f * static_cast<float>(batches);
        for (int n = 1; n <= batches; ++n) {
            rig.setPoint(1, 800, n);
            rig.setPoint(6, 600, n);
            rig.setPoint(11, 300, n);
        }
        for (int s = 1; s <= p.ScaleCount; ++s) p.scales[s].BatchTotal = batches;
        p.panel.lamp(Lamp::WeighingStart) = 1;
        rig.mainScreen.commands[Command::WeighingStart].foreColour = kRed;
    }

    ControlRig rig;
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView status;
    PlanningMergeActions actions{rig.plant, rig.mimic, rig.clock, [this](int row) { rig.io.TenKeyLedOutPut(row); }};
    OrderMerge merge{rig.plant, rig.mainScreen, rig.mimic, actions};
    Ports ports{print, shipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    ShippingLink link{rig.plant, ports, status, [this] { merge.mergeReceivedOrders(); }};
    PlantCommands commands{rig.plant,  rig.io,    rig.acquisition, rig.alarms, rig.sequencer,
                           link,       rig.mimic, rig.mainScreen};
};

}  // namespace kelmar::testing
