#pragma once
// The three serial lines of the plant (printer, shipping office, ammeter unit)
// are reached through this interface. The real backend is POSIX termios and
// serves /dev/ttyS*, /dev/ttyUSB* and pseudo-terminals alike; tests use a fake.
// Every call is non-blocking: the links run from the user-interface timers and
// must never hold up a scan.
#include <cstdint>
#include <termios.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace kelmar {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };

/// Line settings of a port: speed, parity, data bits and stop bits.
struct LineSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const LineSettings&) const = default;
};

/// Parses a settings text "speed,parity,data,stop" such as "9600,n,8,1": parity one of
/// e, o, n, m, s (either case), data bits 5..8, stop bits 1, 1.5 or 2, blanks around the
/// fields allowed. Called by the port set-up and by the backends when settings are set.
Result<LineSettings> parseLineSettings(std::string_view text);

/// The settings in their canonical text form, lower-case parity letter ("9600,n,8,1.5").
/// Called by the backends to report their settings.
std::string formatLineSettings(const LineSettings& settings);

/// The diagnostic text of a device that would not open (errno `error`). A refused
/// permission names the group the device belongs to (`deviceGroup`, "dialout" when not
/// known), since the operator's account must be in it. Called by PosixSerialPort::open.
std::string portOpenFailure(const std::string& device, int error, const std::string& deviceGroup);

/// Sets `tio` for the settings: raw bytes, speed, data bits, parity (mark and space through
/// CMSPAR), stop bits, receiver on, modem lines ignored, no handshaking. Used by the
/// termios backend each time settings are applied.
void applyLineSettings(termios& tio, const LineSettings& settings);

class SerialPort {
public:
    virtual ~SerialPort() = default;

    /// Opens the device (a path such as /dev/ttyS1) with the settings set last. Called by
    /// the port set-up at start-up and by the port settings dialog. Fails when the device
    /// is missing or refuses; the port then stays closed.
    virtual Status open(const std::string& device) = 0;
    /// Closes the port if it is open. Called by the port settings dialog before reopening.
    virtual void close() = 0;
    /// Whether the port is open. Called by the port set-up to light or put out its lamp.
    virtual bool isOpen() const = 0;

    /// Sets the line settings from their text form; applied at once when open and kept for
    /// the next open otherwise. A text that does not parse, or that the device refuses,
    /// leaves the previous settings in force and returns the error.
    virtual Status setSettings(std::string_view text) = 0;
    /// The settings in force, in canonical text form; what the settings dialog stores.
    virtual std::string settings() const = 0;
    /// Whether received null bytes are thrown away (the printer and ammeter lines do,
    /// the shipping line keeps them). Called by the port set-up.
    virtual void setDiscardNull(bool discard) = 0;

    /// Number of received bytes waiting to be read, every byte the far end has written so
    /// far included; 0 when closed. Called by the receive ticks.
    virtual Result<int> bytesWaiting() = 0;
    /// Reads every byte waiting, without waiting for more. Called by the receive ticks.
    virtual Result<std::string> readAll() = 0;
    /// Writes the bytes without blocking. Bytes the line cannot take now are kept and go
    /// out before any later bytes, on the next write or flush, so nothing is reordered.
    /// Fails when the port is closed or the device reports an error.
    virtual Status write(std::string_view bytes) = 0;
    /// Pushes out bytes kept back by an earlier write. Called once per link tick.
    virtual Status flush() = 0;
    /// Bytes kept back and not yet handed to the device.
    virtual std::size_t pendingOutput() const = 0;
    /// True when the open line has gone: the device hung up or reports an error (a USB
    /// adapter pulled out, the far end of a pseudo-terminal closed). Checked by the port
    /// watch every poll tick.
    virtual bool lineLost() { return false; }
    /// A descriptor whose poll() tells what lineLost tells (POLLHUP, POLLERR or POLLNVAL
    /// in its events), so that the port watch can look at every line in one call; -1
    /// when the port has none and lineLost must be asked.
    virtual int pollDescriptor() const { return -1; }
};

/// The termios backend. Opened non-blocking and raw (binary, no echo, no translation),
/// without handshaking, receiving enabled and modem lines ignored.
class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    /// Wraps a descriptor opened elsewhere (the master side of a pseudo-terminal, which has
    /// no line settings of its own); the port owns and closes it. Called by the simulated peers.
    static std::unique_ptr<PosixSerialPort> adopt(int fd, std::string name);

    Status open(const std::string& device) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    Status setSettings(std::string_view text) override;
    std::string settings() const override { return formatLineSettings(settings_); }
    void setDiscardNull(bool discard) override { discardNull_ = discard; }
    Result<int> bytesWaiting() override;
    Result<std::string> readAll() override;
    Status write(std::string_view bytes) override;
    Status flush() override;
    std::size_t pendingOutput() const override { return pending_.size(); }
    bool lineLost() override;
    int pollDescriptor() const override { return fd_; }

    /// The descriptor, for poll() in tests and peers; -1 when closed.
    int fd() const { return fd_; }
    /// The device path or name given at open.
    const std::string& name() const { return name_; }
    /// Bytes handed to the line so far (not those still kept back).
    std::uint64_t bytesWritten() const { return bytesWritten_; }

    /// More than this many bytes kept back means the other end has stopped reading; the
    /// write then fails instead of growing without bound.
    static constexpr std::size_t kMaxPending = 64 * 1024;

private:
    Status apply(const LineSettings& settings);

    int fd_ = -1;
    bool configurable_ = true;  // false for an adopted pseudo-terminal master
    bool discardNull_ = false;
    std::string name_;
    LineSettings settings_{};
    std::string pending_;
    std::uint64_t bytesWritten_ = 0;
};

}  // namespace kelmar
