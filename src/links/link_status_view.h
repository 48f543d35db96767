#pragma once
// The link status strip of the main screen: one lamp and one "Com" label per
// serial role, the shipping link's on/off label and receive line, and the
// last ammeter frame for the I/O monitor. The links write it; the widgets draw it.
#include <array>
#include <string>

#include "core/one_based.h"

namespace kelmar {

struct LinkStatusView {
    OneBased<bool, 3> portLamps{};           // lit while the role's port is not open
    OneBased<std::string, 3> portLabels{};   // "Com" followed by the port number
    std::string onOff = "Off";               // lblOnOff: "On" / "Off"
    // Receive line: byte length of the last frame ("@@@"), status text, a cleared field,
    // the frame text.
    std::array<std::string, 4> receiveLine{};
    std::string ammeterFrame;                // the last ammeter payload, 64 characters
};

}  // namespace kelmar
