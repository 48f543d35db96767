#pragma once
// The version every program prints with --version and the Debian packages carry. It is set
// in one place, the build (KELMAR_VERSION, the project's version unless a packager gives
// another), and compiled into one generated file, so a new version relinks the programs
// without rebuilding them.
#include <string_view>

namespace kelmar {

/// The programs' version, e.g. "1.0.0". Called by each program's --version.
std::string_view programVersion();

}  // namespace kelmar

#include <ostream>
#include <string>
#include <vector>

namespace kelmar {

/// Called first by each program's main(): when the only argument is --version, writes
/// "PROGRAM VERSION" and a newline to out and returns true (the program then ends with 0).
bool answeredVersion(const std::vector<std::string>& args, std::string_view program, std::ostream& out);

}  // namespace kelmar
