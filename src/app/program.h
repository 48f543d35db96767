#pragma once
// The kelmar program as main() runs it: the data folder (seeded when the simulated
// plant finds it empty), the clock, the card, the simulated site and operator, the
// application and the loop that drives it, and the figures of --stats at the end.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace kelmar {

class Clock;
class IoCard;
class PlantRunner;
struct IoMap;
class SimulatedCard;

/// What a driver with windows gets: the plant thread, set up with the program's
/// clock, speed, hooks and end conditions and publishing its views, but not yet
/// started. The driver adds its own hooks, starts it, draws what it publishes,
/// posts the operator's clicks and keys to it, and joins it at the end.
struct WindowedRunContext {
    PlantRunner& runner;
    bool virtualClock;           // the plant runs on a virtual clock
    SimulatedCard* card;         // the simulated plant's card, for the virtual keypad; null on a real plant
    std::function<void()> afterRun;  // on the window thread once the plant thread has ended
    std::chrono::steady_clock::time_point launchedAt;
};
/// Runs the application with its windows; returns the exit status.
using WindowedRun = std::function<int(WindowedRunContext&)>;

/// Makes the card of remote I/O (--io modbus://…) from its address and checked map. The
/// program's main hands it in, so that only the program links the network library.
using RemoteCardMaker = std::function<std::unique_ptr<IoCard>(const std::string& address, const IoMap& map,
                                                              const Clock& clock)>;

class FleetMirrorWatch;
/// Starts the fleet mirror of a data folder (null when the folder has none). The program's
/// main hands it in, so that only the program links the database client.
using FleetMirrorMaker = std::function<std::unique_ptr<FleetMirrorWatch>(const std::filesystem::path& dataFolder)>;

/// Runs the program with a parsed command line; returns the exit status. `launchedAt`
/// is when main() began, for the time to the first scan. Called by main().
/// `windows`, when given, runs the application unless the command line asks for --headless.
/// `remoteCard` makes the card of --io modbus://…; without it that choice is refused.
int runProgram(const CommandLine& cl, std::ostream& out, std::ostream& err,
               std::chrono::steady_clock::time_point launchedAt, const WindowedRun& windows = {},
               const RemoteCardMaker& remoteCard = {}, const FleetMirrorMaker& fleetMirror = {});

/// A value of /proc/self/status in kB ("VmHWM", "VmRSS"); empty where there is none.
std::optional<long> procStatusKb(const std::string& key);

}  // namespace kelmar
