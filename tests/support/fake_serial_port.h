#pragma once
// A serial port for unit tests: the test feeds the bytes the line delivers,
// reads back what the program wrote, and can make the device refuse to open,
// stall (take only so many bytes) or fail writes.
#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace kelmar::testing {

class FakeSerialPort : public SerialPort {
public:
    // What the line delivers next; read by readAll().
    void feed(std::string_view bytes) { incoming_.append(bytes); }
    // Everything the program has handed to the device so far.
    const std::string& written() const { return written_; }
    std::string takeWritten() { return std::exchange(written_, {}); }

    // Devices that open; any other path fails like a missing port.
    std::vector<std::string> existingDevices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"};
    bool failWrites = false;     // the device reports an error on write
    long acceptLimit = -1;       // bytes the device still takes before stalling; -1: no limit
    int openCount = 0;
    int readCount = 0;           // readAll() and bytesWaiting() calls on an open port
    std::string device;          // the path of the last open

    Status open(const std::string& path) override {
        if (open_) return makeError("already open");
        device = path;
        if (std::find(existingDevices.begin(), existingDevices.end(), path) == existingDevices.end()) {
            return makeError("no such device " + path);
        }
        open_ = true;
        ++openCount;
        return {};
    }
    void close() override {
        open_ = false;
        pending_.clear();
    }
    bool isOpen() const override { return open_; }
    Status setSettings(std::string_view text) override {
        auto parsed = parseLineSettings(text);
        if (!parsed) return parsed.error();
        settings_ = *parsed;
        return {};
    }
    std::string settings() const override { return formatLineSettings(settings_); }
    void setDiscardNull(bool discard) override { discardNull = discard; }
    bool discardNull = false;

    Result<int> bytesWaiting() override {
        if (!open_) return 0;
        ++readCount;
        return static_cast<int>(incoming_.size());
    }
    Result<std::string> readAll() override {
        if (!open_) return std::string{};
        ++readCount;
        std::string out = std::exchange(incoming_, {});
        if (discardNull) out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
        return out;
    }
    Status write(std::string_view bytes) override {
        if (!open_) return makeError("port closed");
        if (failWrites) return makeError("device error");
        pending_.append(bytes);
        return flush();
    }
    Status flush() override {
        if (!open_) return {};
        std::size_t n = pending_.size();
        if (acceptLimit >= 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(acceptLimit));
        written_.append(pending_, 0, n);
        pending_.erase(0, n);
        if (acceptLimit >= 0) acceptLimit -= static_cast<long>(n);
        return {};
    }
    std::size_t pendingOutput() const override { return pending_.size(); }

private:
    bool open_ = false;
    LineSettings settings_{};
    std::string incoming_;
    std::string written_;
    std::string pending_;
};

}  // namespace kelmar::testing
