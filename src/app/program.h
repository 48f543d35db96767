#pragma once
// The kelmar program as main() runs it: the data folder (seeded when the simulated
// plant finds it empty), the clock, the card, the simulated site and operator, the
// application and the loop that drives it, and the figures of --stats at the end.
#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace kelmar {

/// Runs the program with a parsed command line; returns the exit status. `launchedAt`
/// is when main() began, for the time to the first scan. Called by main().
int runProgram(const CommandLine& cl, std::ostream& out, std::ostream& err,
               std::chrono::steady_clock::time_point launchedAt);

/// A value of /proc/self/status in kB ("VmHWM", "VmRSS"); empty where there is none.
std::optional<long> procStatusKb(const std::string& key);

}  // namespace kelmar
