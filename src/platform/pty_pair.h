#pragma once
// A pseudo-terminal pair stands in for a serial cable: the program opens the
// slave path like any serial device, and a simulated peer (shipping office,
// ammeter unit, printer) speaks through the master side. Used by the
// simulator and by the integration tests.
#include <memory>
#include <string>

#include "core/result.h"
#include "platform/serial_port.h"

namespace kelmar {

class PtyPair {
public:
    /// Makes a new pair (posix_openpt, grantpt, unlockpt). The slave is put in raw mode
    /// and held open by the pair, so nothing the peer writes is echoed back and the master
    /// never sees a hang-up while the program's end is closed.
    static Result<PtyPair> create();

    PtyPair(PtyPair&& other) noexcept;
    PtyPair& operator=(PtyPair&& other) noexcept;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair();

    /// Path of the slave device ("/dev/pts/5"), what the program's port opens.
    const std::string& slavePath() const { return slavePath_; }

    /// Hands the master side over as a port for a simulated peer; once only (later calls
    /// give nullptr). The pair keeps the slave open for as long as it lives.
    std::unique_ptr<PosixSerialPort> takeMaster();

private:
    PtyPair() = default;
    void release();

    int masterFd_ = -1;
    int slaveFd_ = -1;
    std::string slavePath_;
};

/// Waits until `port` has at least `count` bytes waiting or `timeoutMs` passed, by
/// polling its descriptor: bytes written into a pseudo-terminal reach the other side
/// through the kernel's buffer work a moment later. Returns the bytes waiting at the end.
/// Called by tests and the simulated peers before they read a reply; never by plant code.
int waitForBytes(PosixSerialPort& port, int count, int timeoutMs = 2000);

}  // namespace kelmar
