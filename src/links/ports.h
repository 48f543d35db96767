#pragma once
// The three serial ports of the plant, numbered by role: 1 the line printer,
// 2 the shipping office, 3 the ammeter unit. Each role has a port number as
// the documents count them (COM 1..8) and a settings text ("9600,n,8,1"),
// stored together in setting text 13. A port number maps to a device path
// through a per-user setting, so a site can put a role on /dev/ttyUSB0.
//
// A port that cannot be opened at start stays closed with its lamp lit; while
// the lamp is lit nothing reads from or writes to it. A port that was open and
// fails (a write error, the line hung up) is closed, its lamp lit, and opened
// again after 1 s, then after pauses doubling up to 30 s, until it comes back
// or the operator changes its settings.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/one_based.h"
#include "core/plant.h"
#include "core/result.h"
#include "links/link_status_view.h"
#include "platform/serial_port.h"

namespace kelmar {

class SettingsStore;

inline constexpr int kPrintRole = 1;
inline constexpr int kShippingRole = 2;
inline constexpr int kAmmeterRole = 3;
inline constexpr int kRoleCount = 3;
inline constexpr int kPortFieldWidth = 20;
inline constexpr int kPortSettingsWidth = 18;

/// A role's port number and settings text as setting text 13 keeps them.
struct PortAssignment {
    int number = 0;
    std::string settings;
    bool operator==(const PortAssignment&) const = default;
};
using PortAssignments = OneBased<PortAssignment, kRoleCount>;

/// Reads setting text 13: role k in characters 20k−19..20k, the port number in the first
/// two, the settings text (blanks trimmed) in the other 18. Called at start-up.
PortAssignments parsePortAssignments(std::string_view text13);

/// The roles as the settings block holds them once loaded (`PortNo`, `PortSetting`).
/// Called at start-up to hand them to openPorts.
PortAssignments portAssignmentsFrom(const SettingsBlock& settings);

/// Rebuilds setting text 13 from the three roles: the number as "00", the settings
/// left-aligned in 18 bytes; characters from 61 on are kept as they are. Called by the
/// port settings dialog when the operator confirms.
std::string formatPortAssignments(std::string_view text13, const PortAssignments& roles);

/// Device path of port number n when no setting names one: "/dev/ttyS{n−1}"; empty (no
/// device) for numbers below 1.
std::string defaultDevicePath(int portNumber);

/// The per-user mapping of port numbers to devices: application "QuPanel", section
/// "Ports", key "Com<n>", default defaultDevicePath(n). Called whenever a port opens.
std::function<std::string(int)> devicePathsFrom(const SettingsStore& store);

class Ports {
public:
    /// The ports stay owned by the caller (the application, or a test) and live longer.
    Ports(SerialPort& print, SerialPort& shipping, SerialPort& ammeter, LinkStatusView& view,
          std::function<std::string(int)> devicePath);

    /// OpenPorts, at start-up: for each role sets the number and settings, opens the port
    /// if it is not open, configures it (nulls discarded on the print and ammeter lines,
    /// kept on the shipping line) and lights the lamp when it is not open afterwards.
    void openPorts(const PortAssignments& roles);

    /// The port settings dialog's confirmation for one role: closes the port, takes the
    /// new number and opens it, lights or puts out the lamp, sets the settings text, and
    /// keeps the number and the settings the port now reports. The assignment actually in
    /// force is returned for setting text 13.
    PortAssignment reassign(int role, int number, std::string_view settings);

    /// PrBpOut: writes a print text (UTF-8, converted to code page 949) to the print port
    /// unless its lamp is lit. Called by the print lines and by the scan's output dispatch.
    void prBpOut(std::string_view text);

    /// Writes UTF-8 text in code page 949 to the role's port unless its lamp is lit;
    /// nothing is reported either way. Used by the links.
    void writeText(int role, std::string_view text);

    /// Pushes out bytes a busy line kept back. Called once per link tick.
    void flushAll();

    /// Looks at the receiving lines of `roles` in one poll() before the link tick's
    /// receive passes: until `forgetInputLook`, `quiet(role)` tells that the role's open
    /// line had nothing at all waiting, so its link need not ask the port (on a quiet
    /// line that is a call into the kernel per link and per tick saved). A port without
    /// a descriptor is never quiet. Called by the link tick.
    void lookForInput(std::initializer_list<int> roles);
    /// A far end in this process (the simulated site) that counts what it handed to the
    /// lines and every line it opened or closed: while that count stands since a look that
    /// found every line quiet, and no port of the program opened or closed, the next look
    /// finds them quiet without asking the kernel.
    void setFarEnd(std::function<std::uint64_t()> activity) { farEnd_ = std::move(activity); }
    /// Called by a link whose read took everything its line held: once every line the
    /// last look found with input is read to its end, that look counts as a quiet one.
    void noteDrained(int role);
    void forgetInputLook() { quiet_ = {}; }
    bool quiet(int role) const { return quiet_[role]; }

    /// Called by the links and the port watch when the role's open port fails: closes
    /// it, lights its lamp and plans the first reopening 1 s later. One diagnostic line.
    void portFailed(int role, std::string_view reason, double nowS);
    /// Called every poll tick with the clock's monotonic seconds: a line that hung up
    /// fails, and a failed port whose pause is over is opened again (the pause doubles
    /// up to 30 s while it stays away). Returns the roles that came back.
    std::vector<int> watchLines(double nowS);
    /// Lamp of the role: lit while its port is not open. Checked by every tick and writer.
    bool lampLit(int role) const { return view_.portLamps[role]; }
    /// True while the role's open port refuses what is written to it (a printer that is
    /// switched off or out of paper keeps its port open).
    bool writeFailing(int role) const { return writeFailing_[role]; }
    /// The role's port, for the receive ticks; only touched while its lamp is out.
    SerialPort& port(int role);
    /// PortNumbers(role) and PortSettings(role) as in force.
    int portNumber(int role) const { return numbers_[role]; }
    const std::string& portSettings(int role) const { return settings_[role]; }
    PortAssignments assignments() const;
    /// Counts what can give a line's far end something to do: bytes handed to a line
    /// (written, or a held-back rest pushed out) and a line opened or closed. A simulated
    /// site in the same process looks at its peers' ends only after this moved or while
    /// they still had input.
    std::uint64_t lineEvents() const { return lineEvents_; }

private:
    /// The open lines that hung up, by role (one poll() for those with a descriptor).
    OneBased<bool, kRoleCount> lostLines();
    void openRole(int role);
    void showRole(int role);

    OneBased<SerialPort*, kRoleCount> ports_{};
    LinkStatusView& view_;
    std::function<std::string(int)> devicePath_;
    OneBased<int, kRoleCount> numbers_{};
    OneBased<std::string, kRoleCount> settings_{};
    OneBased<bool, kRoleCount> writeFailing_{};
    OneBased<bool, kRoleCount> quiet_{};  // the last lookForInput found nothing waiting
    std::uint64_t lineEvents_ = 0;
    std::uint64_t lineChanges_ = 0;  // ports of the program opened or closed
    std::function<std::uint64_t()> farEnd_;
    struct InputLook {
        bool quiet = false;  // every line looked at had nothing waiting
        std::uint64_t farEnd = 0;
        std::uint64_t lineChanges = 0;
        unsigned roles = 0;      // bit per role looked at
        unsigned withInput = 0;  // bit per role that had input and was not read to its end yet
    };
    InputLook lastLook_{};
    struct Recovery {
        bool failed = false;
        double retryAtS = 0;
        double pauseS = 0;
    };
    OneBased<Recovery, kRoleCount> recovery_{};
    double lastNowS_ = 0;
};

}  // namespace kelmar
