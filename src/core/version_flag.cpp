/*
 * Answers a lone --version argument by writing the program name, a space and the version on one
 * line.
 */
#include "core/version.h"

namespace kelmar {

bool answeredVersion(const std::vector<std::string>& args, std::string_view program, std::ostream& out) {
    if (args.size() != 1 || args.front() != "--version") return false;
    out << program << ' ' << programVersion() << '\n';
    return true;
}

}  // namespace kelmar
