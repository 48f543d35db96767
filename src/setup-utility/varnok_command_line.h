#pragma once
// The command line of the set-up utility: the data folder (the same default as the
// controller's, so both work on one "MzFull.Mdb") and --help.
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace kelmar {

struct VarnokCommandLine {
    std::filesystem::path dataDir;  // --data-dir; the controller's default folder when not given
    bool help = false;              // --help
};

/// Exit status of a command line that cannot be used, and of a refused access code.
inline constexpr int kVarnokUsageStatus = 2;
inline constexpr int kVarnokRefusedStatus = 1;

/// Reads the arguments after the program name ("--data-dir DIR", "--data-dir=DIR",
/// "--help"); anything else is an error naming the argument.
Result<VarnokCommandLine> parseVarnokCommandLine(const std::vector<std::string>& args);

/// The usage text: printed by --help, and on standard error for a bad command line.
std::string varnokUsageText();

}  // namespace kelmar
