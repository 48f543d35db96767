#pragma once
// The line printer as the plant's print port sees it: it takes every byte
// and, for people to read, appends the text decoded from code page 949 to a
// capture file. The raw bytes are kept for byte-exact checks: the last
// kKeptBytes or more, so that a printer left running for weeks does not hold all it
// ever printed (the capture file has it).
#include <filesystem>
#include <string>

#include "platform/serial_port.h"

namespace kelmar {

class PrinterPeer {
public:
    /// `line` is the printer's end of the cable; `captureFile` may be empty (no file).
    PrinterPeer(SerialPort& line, std::filesystem::path captureFile = {})
        : line_(line), captureFile_(std::move(captureFile)) {}

    /// Takes what the plant printed since the last call. Called by the simulator's link
    /// loop and by tests.
    Status pump();

    /// The bytes received, as sent (code page 949): all of them up to twice kKeptBytes,
    /// then from a line start at most kKeptBytes back on.
    const std::string& bytes() const { return bytes_; }
    static constexpr std::size_t kKeptBytes = 256 * 1024;
    /// The text received, in UTF-8.
    std::string text() const;

private:
    void forgetOldBytes();

    SerialPort& line_;
    std::filesystem::path captureFile_;
    std::string bytes_;
    std::size_t decodedUpTo_ = 0;  // bytes already written to the capture file
};

}  // namespace kelmar
