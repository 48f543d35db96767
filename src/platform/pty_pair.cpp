/*
 * Opens a pseudo-terminal master, finds and opens its slave, and sets the slave to raw mode. Both
 * descriptors are kept in a move-only owner that closes whatever it still holds. takeMaster moves
 * the master descriptor out into a port, after which the pair holds only the slave. waitForBytes
 * lets a reader wait for bytes still passing through the kernel.
 */
#include "platform/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kelmar {

Result<PtyPair> PtyPair::create() {
    PtyPair pair;
    pair.masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On each early return the half-built pair is destroyed, and its destructor closes the master
    // that was already opened.
    if (pair.masterFd_ < 0) return makeError(std::string("posix_openpt: ") + std::strerror(errno));
    if (::grantpt(pair.masterFd_) != 0 || ::unlockpt(pair.masterFd_) != 0) {
        return makeError(std::string("grantpt/unlockpt: ") + std::strerror(errno));
    }
    char name[128];
    if (::ptsname_r(pair.masterFd_, name, sizeof name) != 0) {
        return makeError(std::string("ptsname: ") + std::strerror(errno));
    }
    pair.slavePath_ = name;
    // O_NONBLOCK so that opening the slave cannot block.
    pair.slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (pair.slaveFd_ < 0) return makeError("cannot open " + pair.slavePath_ + ": " + std::strerror(errno));
    // A fresh pseudo-terminal echoes and edits lines like a console; a serial cable does
    // neither, so the line is raw before either side speaks.
    termios tio{};
    // If the attributes cannot be read, the slave stays as the kernel made it. A failing tcsetattr
    // is also ignored.
    if (::tcgetattr(pair.slaveFd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        // With VMIN and VTIME at zero, a read returns at once with whatever is there, even
        // nothing.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(pair.slaveFd_, TCSANOW, &tio);
    }
    return pair;
}

PtyPair::PtyPair(PtyPair&& other) noexcept
    : masterFd_(other.masterFd_), slaveFd_(other.slaveFd_), slavePath_(std::move(other.slavePath_)) {
    // The moved-from pair holds no descriptors, so its destructor closes nothing that is now owned
    // here.
    other.masterFd_ = -1;
    other.slaveFd_ = -1;
}

PtyPair& PtyPair::operator=(PtyPair&& other) noexcept {
    if (this != &other) {
        // Closes this pair's own descriptors first. Without the self-check, a self-move would
        // close the very descriptors it is about to take.
        release();
        masterFd_ = other.masterFd_;
        slaveFd_ = other.slaveFd_;
        slavePath_ = std::move(other.slavePath_);
        other.masterFd_ = -1;
        other.slaveFd_ = -1;
    }
    return *this;
}

PtyPair::~PtyPair() { release(); }

void PtyPair::release() {
    if (masterFd_ >= 0) ::close(masterFd_);
    if (slaveFd_ >= 0) ::close(slaveFd_);
    masterFd_ = -1;
    slaveFd_ = -1;
}

std::unique_ptr<PosixSerialPort> PtyPair::takeMaster() {
    if (masterFd_ < 0) return nullptr;
    const int fd = masterFd_;
    // Cleared before the hand-over so release() cannot close a descriptor the port now owns.
    masterFd_ = -1;
    return PosixSerialPort::adopt(fd, "pty master of " + slavePath_);
}

int waitForBytes(PosixSerialPort& port, int count, int timeoutMs) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (true) {
        (void)port.flush();
        const int waiting = port.bytesWaiting().valueOr(0);
        // A closed port (fd below zero) ends the wait at once instead of polling a descriptor that
        // is not valid.
        if (waiting >= count || port.fd() < 0) return waiting;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        // Example: with timeoutMs 2000 and nothing arriving, the loop runs about forty 50 ms polls
        // and then returns 0.
        if (left <= 0) return waiting;
        pollfd pfd{port.fd(), POLLIN, 0};
        // poll() returns at once while some bytes wait, so wait in small steps for the rest.
        if (waiting > 0) {
            ::usleep(1000);
        } else {
            ::poll(&pfd, 1, static_cast<int>(left < 50 ? left : 50));
        }
    }
}

}  // namespace kelmar
