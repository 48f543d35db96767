#pragma once
// The few options of the kelmar program. With none given it behaves as the plant
// always has: the default data folder, the ports as the settings name them. The
// options exist for sites (a port on a USB adapter, another data folder) and for
// tests and demonstrations (the simulated plant, a faster clock, a timed run).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace kelmar {

/// Which I/O card the program drives.
enum class IoChoice {
    Simulated,  // the simulated plant (the default while no hardware backend is built in)
    None,       // no card: IoEnabled stays 0 and no card call is made anywhere
};

/// What the operator can choose on the command line.
struct CommandLine {
    std::filesystem::path dataDir;               // --data-dir; the default data folder when not given
    IoChoice io = IoChoice::Simulated;           // --io sim|none
    std::map<int, std::string> portDevices;      // --port N=DEVICE, by port number
    std::optional<double> speed;                 // --speed N: the virtual clock at N times real time
    bool headless = false;                       // --headless
    std::optional<double> runForS;               // --run-for S: plant seconds until the end of work
    std::optional<bool> link;                    // --link on|off
    bool autoOperator = false;                   // --operator auto
    std::string keys;                            // --keys SCRIPT: what the simulated operator types first
    bool demo = false;                           // --demo
    bool stats = false;                          // --stats: timing and memory figures at the end
    std::filesystem::path snapshotDir;           // --snapshot DIR: pictures of both windows, drawn offscreen
    bool help = false;                           // --help
};

/// Exit status of a command line that cannot be used.
inline constexpr int kUsageExitStatus = 2;

/// Reads the arguments after the program name. Options take their value as the next
/// argument or after "=" ("--speed 60", "--speed=60"). Anything unknown, a missing or
/// malformed value, or a port number given twice is an error naming the argument.
/// Called by the program's main.
Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);

/// The usage text printed with --help and, on standard error, for a bad command line.
std::string usageText();

}  // namespace kelmar
