#pragma once
// kelmar-simplant: the simulated plant as a process of its own, serving its I/O over
// Modbus TCP with the controller's I/O map. With no data folder it simulates the plant
// the controller seeds into an empty one, so the two agree by default; --speed runs
// its clock as the controller's --speed does, so both keep in step.
#include <atomic>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "modbus/plant_server.h"

namespace kelmar {

struct SimplantOptions {
    std::string host = "127.0.0.1";  // --listen HOST:PORT
    int port = 1502;
    bool listenAny = false;          // --listen-any: a host other than this machine's loopback
    std::filesystem::path ioMap;     // --io-map FILE
    double speed = 1;                // --speed N
    std::vector<std::string> faults; // --fault NAME, repeatable
    std::filesystem::path dataDir;   // --data-dir DIR
    bool autoOperator = false;       // --operator auto
    double watchdogS = kDefaultWatchdogS;  // --watchdog S
    std::optional<double> runForS;   // --run-for S: plant seconds, then the process ends
    bool help = false;
};

/// Reads the arguments after the program name; an error names the argument. A listening
/// address off this machine is refused unless --listen-any is given: the plant's I/O
/// must not be open to the network by accident.
Result<SimplantOptions> parseSimplantOptions(const std::vector<std::string>& args);
std::string simplantUsage();

/// Runs the plant until `stop` is set or --run-for has passed; prints the address it
/// listens on ("listening on 127.0.0.1:40123") once it does. Returns the exit status.
int runSimplant(const SimplantOptions& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);

}  // namespace kelmar
