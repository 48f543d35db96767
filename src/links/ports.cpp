/*
 * Converts setting text 13 to and from per-role port assignments and runs the three role ports
 * through opening, operator reassignment, failure with timed reopening, writing and input looks.
 * Ports keeps each role's number, settings, recovery plan and write-failure flag, and after every
 * open or close showRole copies the open state into the status view's lamps, which gate all reads
 * and writes. lineEvents_ and lineChanges_ count opens, closes, writes and flushes, so a far end
 * in the same process and the cached quiet look of lookForInput can tell that something moved.
 * watchLines needs regular calls with monotonic seconds; writeText dates its failures with the
 * last time it was given.
 */
#include "links/ports.h"

#include <poll.h>

#include <algorithm>
#include <array>

#include "core/format.h"
#include "platform/cp949.h"
#include "platform/diag_log.h"
#include "platform/settings_store.h"

namespace kelmar {
namespace {

}  // namespace

PortAssignments parsePortAssignments(std::string_view text13) {
    PortAssignments roles;
    for (int k = 1; k <= kRoleCount; ++k) {
        const std::string entry = packedField(text13, k, kPortFieldWidth);
        roles[k].number = static_cast<int>(intFloor(val(packedField(entry, 1, 2))));
        // An entry of two characters or fewer gives an empty settings text.
        roles[k].settings = trimmed(entry.size() > 2 ? std::string_view(entry).substr(2) : std::string_view{});
    }
    return roles;
}

PortAssignments portAssignmentsFrom(const SettingsBlock& settings) {
    PortAssignments roles;
    for (int k = 1; k <= kRoleCount; ++k) roles[k] = {settings.PortNo[k], settings.PortSetting[k]};
    return roles;
}

std::string formatPortAssignments(std::string_view text13, const PortAssignments& roles) {
    std::string text(text13);
    for (int k = 1; k <= kRoleCount; ++k) {
        // A negative number is stored as 0.
        const int number = roles[k].number < 0 ? 0 : roles[k].number;
        std::string entry = packNumber(number, "00", 2).text;
        // Cutting the settings to 18 characters keeps the 2-character number plus settings within
        // the 20-character field.
        entry += std::string(roles[k].settings.substr(0, kPortSettingsWidth));
        text = setPackedField(std::move(text), k, kPortFieldWidth, entry);
    }
    return text;
}

std::string defaultDevicePath(int portNumber) {
    if (portNumber < 1) return {};
    // Port number 1 maps to /dev/ttyS0, and 4 to /dev/ttyS3.
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

std::function<std::string(int)> devicePathsFrom(const SettingsStore& store) {
    // The store is captured by reference, so it must outlive the returned function and any Ports
    // holding it; each call reads the setting as it stands then.
    return [&store](int portNumber) {
        if (portNumber < 1) return std::string{};
        return store.get("QuPanel", "Ports", "Com" + std::to_string(portNumber), defaultDevicePath(portNumber));
    };
}

Ports::Ports(SerialPort& print, SerialPort& shipping, SerialPort& ammeter, LinkStatusView& view,
             std::function<std::string(int)> devicePath)
    : view_(view), devicePath_(std::move(devicePath)) {
    ports_[kPrintRole] = &print;
    ports_[kShippingRole] = &shipping;
    ports_[kAmmeterRole] = &ammeter;
    for (int k = 1; k <= kRoleCount; ++k) {
        // Before openPorts, settings_ holds what each port reports, and the lamps show whether the
        // ports are already open.
        settings_[k] = ports_[k]->settings();
        showRole(k);
    }
}

SerialPort& Ports::port(int role) { return *ports_[role]; }

PortAssignments Ports::assignments() const {
    PortAssignments roles;
    for (int k = 1; k <= kRoleCount; ++k) roles[k] = {numbers_[k], settings_[k]};
    return roles;
}

void Ports::openRole(int role) {
    SerialPort& p = *ports_[role];
    if (p.isOpen()) return;
    // The attempt counts as a line change even when it fails or finds no device, so a cached quiet
    // look is not reused afterwards.
    ++lineEvents_;
    ++lineChanges_;
    // A port number below 1 gives an empty path, which is logged, and the port stays closed with
    // its lamp lit.
    const std::string device = devicePath_ ? devicePath_(numbers_[role]) : defaultDevicePath(numbers_[role]);
    if (device.empty()) {
        diag().write("serial", "role " + std::to_string(role) + ": port number " + std::to_string(numbers_[role]) +
                                   " names no device");
        return;
    }
    if (Status opened = p.open(device); !opened) {
        diag().write("serial", "role " + std::to_string(role) + ": " + opened.error().message);
    }
}

void Ports::showRole(int role) {
    // lampLit reads this flag, so showRole must follow every open or close or the gate falls out
    // of step.
    view_.portLamps[role] = !ports_[role]->isOpen();
    view_.portLabels[role] = "Com" + std::to_string(numbers_[role]);
}

namespace {
constexpr double kFirstReopenPauseS = 1;
constexpr double kLongestReopenPauseS = 30;
}  // namespace

void Ports::openPorts(const PortAssignments& roles) {
    for (int k = 1; k <= kRoleCount; ++k) {
        SerialPort& p = *ports_[k];
        numbers_[k] = roles[k].number;
        // A refused settings text leaves the port on its old settings; settings_ records what the
        // port reports, not what was asked for.
        if (Status set = p.setSettings(roles[k].settings); !set) {
            diag().write("serial", "role " + std::to_string(k) + " keeps " + p.settings() + ": " + set.error().message);
        }
        settings_[k] = p.settings();
        openRole(k);
        // Null bytes are kept only on the shipping line.
        p.setDiscardNull(k != kShippingRole);
        // Clearing the flag makes the next failed write log again.
        writeFailing_[k] = false;
        showRole(k);
    }
}

PortAssignment Ports::reassign(int role, int number, std::string_view settings) {
    SerialPort& p = *ports_[role];
    // Closing first makes openRole open afresh even when the number is unchanged, since openRole
    // skips a port that is already open.
    p.close();
    ++lineEvents_;
    ++lineChanges_;
    recovery_[role] = Recovery{};  // the operator's choice replaces any reopening under way
    numbers_[role] = number;
    openRole(role);
    if (Status set = p.setSettings(settings); !set) {
        diag().write("serial", "role " + std::to_string(role) + " keeps " + p.settings() + ": " + set.error().message);
    }
    p.setDiscardNull(role != kShippingRole);
    settings_[role] = p.settings();
    writeFailing_[role] = false;
    showRole(role);
    return {numbers_[role], settings_[role]};
}

// Only the first report in an outage acts; later reports are ignored until watchLines reopens the
// port and resets the plan.
void Ports::portFailed(int role, std::string_view reason, double nowS) {
    Recovery& r = recovery_[role];
    if (r.failed) return;
    ports_[role]->close();
    ++lineEvents_;
    ++lineChanges_;
    // A failure reported at 100.0 s plans the first reopening for 101.0 s with a pause of 1 s.
    r = Recovery{true, nowS + kFirstReopenPauseS, kFirstReopenPauseS};
    showRole(role);
    diag().write("serial", "role " + std::to_string(role) + " failed (" + std::string(reason) + "); closed, reopening");
}

OneBased<bool, kRoleCount> Ports::lostLines() {
    // Every open line in one poll() where the ports have a descriptor; the others are asked.
    OneBased<bool, kRoleCount> lost{};
    std::array<pollfd, kRoleCount> watched{};
    std::array<int, kRoleCount> roles{};
    std::size_t n = 0;
    for (int k = 1; k <= kRoleCount; ++k) {
        // Failed and closed ports are skipped, since they have no line left to lose.
        if (recovery_[k].failed || !ports_[k]->isOpen()) continue;
        const int fd = ports_[k]->pollDescriptor();
        if (fd < 0) {
            lost[k] = ports_[k]->lineLost();
            continue;
        }
        watched[n] = pollfd{fd, POLLIN, 0};
        roles[n++] = k;
    }
    // A zero timeout makes poll return at once; if poll fails, polled lines are reported as not
    // lost.
    if (n == 0 || ::poll(watched.data(), n, 0) < 0) return lost;
    for (std::size_t i = 0; i < n; ++i) {
        // POLLIN alone is ordinary input; only a hang-up, an error or an invalid descriptor counts
        // as lost.
        if ((watched[i].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) lost[roles[i]] = true;
    }
    return lost;
}

std::vector<int> Ports::watchLines(double nowS) {
    // Kept for writeText, which has no clock of its own.
    lastNowS_ = nowS;
    std::vector<int> back;
    const OneBased<bool, kRoleCount> lost = lostLines();
    for (int k = 1; k <= kRoleCount; ++k) {
        Recovery& r = recovery_[k];
        if (!r.failed) {
            // A lost line only starts recovery here; the first reopening waits for a later call at
            // least one second on.
            if (lost[k]) portFailed(k, "line hung up", nowS);
            continue;
        }
        if (nowS < r.retryAtS) continue;
        openRole(k);
        if (!ports_[k]->isOpen()) {
            // Each failed reopening doubles the pause up to 30 s: a failure at 100 s retries at
            // 101, then 103, 107, 115, 131, 161, and then every 30 s.
            r.pauseS = std::min(r.pauseS * 2, kLongestReopenPauseS);
            r.retryAtS = nowS + r.pauseS;
            continue;
        }
        (void)ports_[k]->setSettings(settings_[k]);
        ports_[k]->setDiscardNull(k != kShippingRole);
        r = Recovery{};
        writeFailing_[k] = false;
        showRole(k);
        diag().recovered("serial", "role " + std::to_string(k) + " open again");
        back.push_back(k);
    }
    return back;
}

void Ports::writeText(int role, std::string_view text) {
    if (lampLit(role)) return;
    ++lineEvents_;
    // The text goes out in code page 949, and the write counts as a line event whether or not it
    // succeeds.
    Status written = ports_[role]->write(utf8ToCp949(text));
    // A line that reports an error is closed and reopened; a full backlog (a printer
    // that is slow or switched off) is only a line that does not take bytes now.
    if (!written && written.error().message.rfind("output backlog full", 0) != 0) {
        // Failures are dated with the last watchLines time, so the first reopening comes one
        // second after that time, not after this write.
        portFailed(role, written.error().message, lastNowS_);
        return;
    }
    // A failing line would fail on every scan; the log gets the first failure and the recovery.
    if (!written && !writeFailing_[role]) {
        diag().write("serial", "role " + std::to_string(role) + " write failed: " + written.error().message);
    } else if (written && writeFailing_[role]) {
        diag().recovered("serial", "role " + std::to_string(role) + " writes again");
    }
    // The flag follows every write, so only changes between failing and working are logged.
    writeFailing_[role] = !written;
}

void Ports::prBpOut(std::string_view text) { writeText(kPrintRole, text); }

void Ports::lookForInput(std::initializer_list<int> roles) {
    // quiet_ is cleared first, so an early return leaves every role marked as not quiet and its
    // link asks the port.
    quiet_ = {};
    std::array<pollfd, kRoleCount> watched{};
    std::array<int, kRoleCount> polled{};
    std::size_t n = 0;
    for (int role : roles) {
        // Roles outside 1..3 are skipped, and at most three entries are watched.
        if (!OneBased<bool, kRoleCount>::contains(role) || n == watched.size()) continue;
        if (lampLit(role) || !ports_[role]->isOpen()) continue;
        const int fd = ports_[role]->pollDescriptor();
        if (fd < 0) continue;
        watched[n] = pollfd{fd, POLLIN, 0};
        polled[n++] = role;
    }
    if (n == 0) return;
    InputLook look{false, farEnd_ ? farEnd_() : 0, lineChanges_, 0, 0};
    for (std::size_t i = 0; i < n; ++i) look.roles |= 1U << polled[i];
    // This shortcut works only with a far end: the last look found every line quiet, and neither
    // the far end nor the program's own opens and closes moved since, for the same set of roles.
    if (farEnd_ && lastLook_.quiet && look.farEnd == lastLook_.farEnd && look.lineChanges == lastLook_.lineChanges &&
        look.roles == lastLook_.roles) {
        for (std::size_t i = 0; i < n; ++i) quiet_[polled[i]] = true;
        return;
    }
    // Clearing before poll means a failed poll leaves no stale quiet look behind.
    lastLook_ = InputLook{};
    if (::poll(watched.data(), n, 0) < 0) return;
    look.quiet = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (watched[i].revents == 0) {
            quiet_[polled[i]] = true;
        } else {
            look.quiet = false;
            // Input can be read to its end; a hang-up or an error cannot, so it holds a bit
            // no role has and the line is looked at again on every tick.
            look.withInput |= (watched[i].revents & ~POLLIN) == 0 ? 1U << polled[i] : 1U;
        }
    }
    lastLook_ = look;
}

void Ports::noteDrained(int role) {
    // Nothing to do when the look is already quiet, nothing was looked at, or the role has no bit.
    if (lastLook_.quiet || lastLook_.roles == 0 || role < 1 || role >= 32) return;
    lastLook_.withInput &= ~(1U << role);
    // If roles 2 and 3 had input, withInput is 0b1100; noteDrained(3) leaves 0b0100, and
    // noteDrained(2) leaves 0, so the look counts as quiet.
    if (lastLook_.withInput == 0) lastLook_.quiet = true;
}

void Ports::flushAll() {
    for (int k = 1; k <= kRoleCount; ++k) {
        // Closed ports and ports with nothing held back are skipped, so only real pushes count as
        // line events.
        if (lampLit(k) || ports_[k]->pendingOutput() == 0) continue;
        ++lineEvents_;
        (void)ports_[k]->flush();
    }
}

}  // namespace kelmar
