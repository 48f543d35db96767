// Feeds arbitrary bytes to the shipping link as the line would deliver them: in pieces,
// through the receive tick, the frame rules, the order-list parser and the merge. Nothing
// may crash, the buffer rules must hold, and nothing may be planned from a list that does
// not name a stored design.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "platform/frame_buffer.h"
#include "links/port_output_sink.h"
#include "platform/shipping_frame.h"
#include "links/shipping_link.h"
#include "orders/order_merge.h"
#include "platform/cp949.h"
#include "platform/diag_log.h"
#include "support/fake_serial_port.h"

namespace {

using kelmar::testing::FakeSerialPort;

struct CountingActions : kelmar::OrderMergeActions {
    explicit CountingActions(const kelmar::Plant& p) : plant(p) {}
    const kelmar::Plant& plant;
    int plans = 0;
    // Planning is only ever asked for a head order that names a stored design.
    bool planHeadOrder() override;
    void writeLampRow(int) override {}
    void showOrderRows(int, int) override {}
    void clearBatchSummary() override {}
    void showNoTargets() override {}
};

void checkOrders(const std::array<kelmar::ReceivedOrder, 3>& orders) {
    for (const auto& o : orders) {
        fuzz_check(o.SN >= 0 && o.SN <= 9999);
        fuzz_check(o.M3 >= 0 && o.M3 <= 9.99f + 1e-4f);
        fuzz_check(o.CarNo >= 0 && o.CarNo <= 9999);
        fuzz_check(kelmar::cp949Length(o.Site) <= kelmar::kSiteNameBytes);
    }
}

bool CountingActions::planHeadOrder() {
    ++plans;
    fuzz_check(plant.orders[1].SN == 25 && plant.orders[1].M3 > 0 && plant.orders[1].Started.empty());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Port failures are logged; a fuzz run keeps its log in memory, not in the user's folder.
    static kelmar::DiagLog memoryLog{std::filesystem::path{}};
    static kelmar::ScopedDiagLog useMemoryLog{memoryLog};
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The pure parts on the whole input.
    if (auto orders = kelmar::parseOrderList(bytes)) checkOrders(*orders);
    std::string buffer = bytes;
    while (auto payload = kelmar::takeFrame(buffer)) {
        if (auto orders = kelmar::parseOrderList(*payload)) checkOrders(*orders);
    }

    // The link, fed in pieces whose sizes the first byte chooses.
    kelmar::Plant plant;
    plant.designTable.push_back({"25", "1", "25-21-150", "30", "0", "3", ""});
    plant.ShippingLinkOn = size > 0 && (data[0] & 1) != 0;
    FakeSerialPort print, shipping, ammeter;
    kelmar::LinkStatusView status;
    kelmar::MainScreenView mainScreen;
    kelmar::MimicView mimic;
    CountingActions actions{plant};
    kelmar::PortAssignments roles;
    roles[kelmar::kShippingRole] = {2, "9600,n,8,1"};
    kelmar::Ports ports{print, shipping, ammeter, status, [](int n) { return kelmar::defaultDevicePath(n); }};
    ports.openPorts(roles);
    kelmar::OrderMerge merge{plant, mainScreen, mimic, actions};
    kelmar::ShippingLink link{plant, ports, status, [&merge] { merge.mergeReceivedOrders(); }};
    kelmar::PortOutputSink output{ports};

    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    std::size_t checkedSize = 0;
    for (std::size_t pos = 0; pos < size; pos += piece) {
        shipping.feed(std::string_view(bytes).substr(pos, piece));
        for (int tick = 0; tick < 7; ++tick) {
            link.receiveTick();
            // The buffer's characters are counted whenever it changed; counting an unchanged
            // buffer again on every tick would only repeat the answer.
            if (link.rxBuffer().size() != checkedSize) {
                checkedSize = link.rxBuffer().size();
                fuzz_check(checkedSize <= kelmar::kRxBufferLimit ||
                           kelmar::cp949CharCount(link.rxBuffer()) <= kelmar::kRxBufferLimit);
            }
            fuzz_check(link.rxTicks() >= 0 && link.rxTicks() <= kelmar::kRxTicksPerRead);
        }
        kelmar::sendQueuedOutput(plant, output);
    }
    for (int tick = 0; tick < 64; ++tick) link.receiveTick();

    // The only answers to received bytes are "O".
    for (const auto& item : plant.OutQueue) fuzz_check(item.kind == kelmar::OutKind::ShippingFrame && item.text == "O");
    fuzz_check(shipping.written().find_first_not_of('O') == std::string::npos);
    (void)kelmar::cp949ToUtf8(status.receiveLine[3]);
    return 0;
}
