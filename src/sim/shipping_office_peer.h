#pragma once
// The shipping office as the plant hears it: a computer at the other end of
// the shipping line that sends its order list framed as STX payload ETX, in
// code page 949, and notes every one-letter answer ("O", "R", "F", "N").
// On "R" it sends its current list again, as the office's program does.
#include <array>
#include <string>

#include "platform/shipping_frame.h"
#include "platform/serial_port.h"

namespace kelmar {

class ShippingOfficePeer {
public:
    /// `line` is the office's end of the cable (a pseudo-terminal master, or a fake).
    explicit ShippingOfficePeer(SerialPort& line) : line_(line) {}

    /// Sets the list the office holds and sends it at once.
    Status sendOrderList(const std::array<OrderToSend, 3>& orders, bool withSites);
    /// Sends arbitrary bytes, for faults on the line.
    Status sendRaw(std::string_view bytes) { return line_.write(bytes); }

    /// Reads what the plant sent and answers requests. Called by the simulator's link loop
    /// and by tests after the plant's scans.
    void pump();

    /// Every letter the plant sent so far, in order ("RO N").
    const std::string& answers() const { return answers_; }

private:
    SerialPort& line_;
    std::array<OrderToSend, 3> list_{};
    bool withSites_ = false;
    bool hasList_ = false;
    std::string answers_;
};

}  // namespace kelmar
