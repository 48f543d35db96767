#pragma once
// The address of remote I/O on the plant network, as the command line gives it.
#include <string>

#include "core/result.h"

namespace kelmar {

/// Where the remote I/O answers: "modbus://HOST[:PORT][?unit=N][&timeout_ms=MS]".
struct ModbusEndpoint {
    std::string host;
    int port = 502;
    int unit = 1;
    int timeoutMs = 0;  // 0: the map's timeout

    /// Reads the address form above; an error names what is wrong.
    static Result<ModbusEndpoint> parse(const std::string& url);
    std::string text() const;
    /// True for 127.0.0.0/8, "localhost" and ::1: the plant server on this machine.
    bool loopback() const;
};

}  // namespace kelmar
