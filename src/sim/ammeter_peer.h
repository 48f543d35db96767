#pragma once
// The ammeter unit as the plant hears it: on every "Q" it answers STX, 16
// values of four digits, ETX. The values come from a function of the channel
// (1..16), so the simulated plant's motor currents can feed it.
#include <functional>
#include <string>

#include "platform/serial_port.h"

namespace kelmar {

class AmmeterPeer {
public:
    /// `line` is the unit's end of the cable; `value(channel)` gives the raw value to report.
    AmmeterPeer(SerialPort& line, std::function<double(int)> value) : line_(line), value_(std::move(value)) {}

    /// Answers every "Q" waiting on the line. Called by the simulator's link loop and tests.
    void pump();

    /// The frame the unit sends now: STX, 16 fields "0000" (values rounded, held to 0..9999), ETX.
    std::string frame() const;

    /// Number of polls answered so far.
    int polls() const { return polls_; }

private:
    SerialPort& line_;
    std::function<double(int)> value_;
    int polls_ = 0;
};

}  // namespace kelmar
