#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "core/format.h"

namespace kelmar {
namespace {

std::vector<std::string> splitCommas(std::string_view text) {
    std::vector<std::string> parts;
    while (true) {
        const auto comma = text.find(',');
        parts.push_back(trimmed(text.substr(0, comma), " \t"));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return parts;
}

bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && ptr == s.data() + s.size();
}

struct BaudEntry {
    int baud;
    speed_t code;
};

constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

const BaudEntry* findBaud(int baud) {
    for (const auto& e : kBauds) {
        if (e.baud == baud) return &e;
    }
    return nullptr;
}

Error errnoError(const std::string& what) { return makeError(what + ": " + std::strerror(errno)); }

std::string groupOf(const std::string& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0) return {};
    const struct group* owner = ::getgrgid(info.st_gid);
    return owner != nullptr ? owner->gr_name : std::string{};
}

}  // namespace

std::string portOpenFailure(const std::string& device, int error, const std::string& deviceGroup) {
    std::string text = "cannot open " + device + ": " + std::strerror(error);
    // Serial ports belong to a group (Debian's "dialout"); an operator's account outside it
    // is the usual cause on a newly installed panel PC, and the fix is the maintainer's.
    if (error == EACCES || error == EPERM) {
        const std::string group = deviceGroup.empty() ? "dialout" : deviceGroup;
        text += " (the user must be in the group \"" + group + "\": adduser USER " + group + ", then log in again)";
    }
    return text;
}

Result<LineSettings> parseLineSettings(std::string_view text) {
    const auto parts = splitCommas(text);
    if (parts.size() != 4) return makeError("settings need four fields: " + std::string(text));
    LineSettings s;
    if (!parseInt(parts[0], s.baud) || findBaud(s.baud) == nullptr) {
        return makeError("unsupported speed: " + std::string(parts[0]));
    }
    if (parts[1].size() != 1) return makeError("parity must be one letter: " + std::string(parts[1]));
    switch (parts[1][0]) {
        case 'n': case 'N': s.parity = Parity::None; break;
        case 'e': case 'E': s.parity = Parity::Even; break;
        case 'o': case 'O': s.parity = Parity::Odd; break;
        case 'm': case 'M': s.parity = Parity::Mark; break;
        case 's': case 'S': s.parity = Parity::Space; break;
        default: return makeError("unknown parity: " + std::string(parts[1]));
    }
    if (!parseInt(parts[2], s.dataBits) || s.dataBits < 5 || s.dataBits > 8) {
        return makeError("data bits must be 5..8: " + std::string(parts[2]));
    }
    if (parts[3] == "1") {
        s.stopBits = StopBits::One;
    } else if (parts[3] == "1.5") {
        s.stopBits = StopBits::OneAndHalf;
    } else if (parts[3] == "2") {
        s.stopBits = StopBits::Two;
    } else {
        return makeError("stop bits must be 1, 1.5 or 2: " + std::string(parts[3]));
    }
    return s;
}

std::string formatLineSettings(const LineSettings& s) {
    char parity = 'n';
    switch (s.parity) {
        case Parity::None: parity = 'n'; break;
        case Parity::Even: parity = 'e'; break;
        case Parity::Odd: parity = 'o'; break;
        case Parity::Mark: parity = 'm'; break;
        case Parity::Space: parity = 's'; break;
    }
    std::string stop;
    switch (s.stopBits) {
        case StopBits::One: stop = "1"; break;
        case StopBits::OneAndHalf: stop = "1.5"; break;
        case StopBits::Two: stop = "2"; break;
    }
    return std::to_string(s.baud) + "," + parity + "," + std::to_string(s.dataBits) + "," + stop;
}

PosixSerialPort::~PosixSerialPort() { close(); }

std::unique_ptr<PosixSerialPort> PosixSerialPort::adopt(int fd, std::string name) {
    auto port = std::make_unique<PosixSerialPort>();
    port->fd_ = fd;
    port->configurable_ = false;
    port->name_ = std::move(name);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return port;
}

Status PosixSerialPort::open(const std::string& device) {
    if (isOpen()) return makeError("port already open: " + name_);
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return makeError(portOpenFailure(device, error, error == EACCES || error == EPERM ? groupOf(device) : std::string{}));
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return makeError(device + " is not a serial device");
    }
    fd_ = fd;
    name_ = device;
    configurable_ = true;
    pending_.clear();
    if (Status applied = apply(settings_); !applied) {
        close();
        return applied;
    }
    // Whatever the line carried before the port was ours belongs to nobody.
    ::tcflush(fd_, TCIOFLUSH);
    return {};
}

void PosixSerialPort::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

Status PosixSerialPort::setSettings(std::string_view text) {
    Result<LineSettings> parsed = parseLineSettings(text);
    if (!parsed) return parsed.error();
    if (isOpen() && configurable_) {
        if (Status applied = apply(*parsed); !applied) {
            (void)apply(settings_);  // put the line back as it was
            return applied;
        }
    }
    settings_ = *parsed;
    return {};
}

void applyLineSettings(termios& tio, const LineSettings& s) {
    ::cfmakeraw(&tio);
    const BaudEntry* baud = findBaud(s.baud);
    const speed_t code = baud != nullptr ? baud->code : B9600;
    ::cfsetispeed(&tio, code);
    ::cfsetospeed(&tio, code);

    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD;
    switch (s.dataBits) {
        case 5: tio.c_cflag |= CS5; break;
        case 6: tio.c_cflag |= CS6; break;
        case 7: tio.c_cflag |= CS7; break;
        default: tio.c_cflag |= CS8; break;
    }
    switch (s.parity) {
        case Parity::None: break;
        case Parity::Even: tio.c_cflag |= PARENB; break;
        case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
        case Parity::Mark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case Parity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
    }
    switch (s.stopBits) {
        case StopBits::One: break;
        // termios knows one or two stop bits; a UART given CSTOPB sends 1.5 with five
        // data bits and 2 otherwise, which is as close as the driver lets us come.
        case StopBits::OneAndHalf: tio.c_cflag |= CSTOPB; break;
        case StopBits::Two: tio.c_cflag |= CSTOPB; break;
    }
    // No software handshaking; with parity on, the receiver checks it.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (s.parity != Parity::None) tio.c_iflag |= INPCK;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
}

Status PosixSerialPort::apply(const LineSettings& s) {
    if (!isOpen() || !configurable_) return {};
    if (findBaud(s.baud) == nullptr) return makeError("unsupported speed");
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return errnoError("tcgetattr " + name_);
    applyLineSettings(tio, s);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return errnoError("tcsetattr " + name_);
    return {};
}

Result<int> PosixSerialPort::bytesWaiting() {
    if (!isOpen()) return 0;
    // FIONREAD alone counts only what the line discipline already holds: on a
    // pseudo-terminal the bytes just written by the far end are moved there by a kernel
    // worker a moment later, so they would be seen on one tick or the next by chance.
    // poll() waits for that hand-over, and on a quiet line it is the only call made.
    pollfd line{fd_, POLLIN, 0};
    if (::poll(&line, 1, 0) == 0) return 0;
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0) return errnoError("FIONREAD " + name_);
    return count;
}

Result<std::string> PosixSerialPort::readAll() {
    if (!isOpen()) return std::string{};
    std::string out;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            // A read that did not fill the buffer took everything waiting: asking again
            // would only cost another call into the kernel to hear "nothing more".
            if (static_cast<std::size_t>(n) < sizeof buffer) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: nothing more waiting. EIO on a pseudo-terminal master: the other side
        // is closed, which for a serial line is simply silence.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EIO) {
            return errnoError("read " + name_);
        }
        break;
    }
    if (discardNull_) out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

Status PosixSerialPort::flush() {
    while (isOpen() && !pending_.empty()) {
        const ssize_t n = ::write(fd_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<std::size_t>(n));
            bytesWritten_ += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
        return errnoError("write " + name_);
    }
    return {};
}

bool PosixSerialPort::lineLost() {
    if (!isOpen()) return false;
    pollfd line{fd_, POLLIN, 0};
    if (::poll(&line, 1, 0) < 0) return false;
    return (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

Status PosixSerialPort::write(std::string_view bytes) {
    if (!isOpen()) return makeError("port closed");
    if (pending_.size() + bytes.size() > kMaxPending) {
        return makeError("output backlog full on " + name_ + ", " + std::to_string(bytes.size()) +
                         " bytes not sent");
    }
    pending_.append(bytes);
    return flush();
}

}  // namespace kelmar
