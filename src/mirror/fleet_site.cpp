/*
 * Parses the fleet site file into a FleetSite and keeps the data folder's installation id.
 * readFleetSite reads key = value lines and stops at the first bad line, with an error naming the
 * file and line. It fills a missing name from the code and leaves the connection string to
 * fleet::checkConninfo. installationId returns the id in fleet.id, or makes a random one and
 * writes it.
 */
#include "mirror/fleet_site.h"

#include <fstream>
#include <random>
#include <sstream>

#include "core/format.h"
#include "fleet/pg_connection.h"
#include "platform/durable_file.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kInstallationFile = "fleet.id";

// Accepts exactly 32 lowercase hex digits. An uppercase, padded-out or shorter id fails, and a new
// id is made.
bool isHexId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

Result<FleetSite> readFleetSite(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return makeError(file.string() + ": cannot be read");
    FleetSite site;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Drops a trailing carriage return, so files with CRLF line ends read the same as LF
        // files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        const std::size_t eq = text.find('=');
        // number counts every line, blanks and comments included, so the message points at the
        // line as an editor numbers it.
        const std::string where = file.filename().string() + " line " + std::to_string(number);
        if (eq == std::string::npos) return makeError(where + ": not \"key = value\"");
        const std::string key = trimmed(text.substr(0, eq));
        const std::string value = trimmed(text.substr(eq + 1));
        if (key == "conninfo") {
            site.conninfo = value;
        } else if (key == "code") {
            site.code = value;
        } else if (key == "name") {
            site.name = value;
        } else if (key == "alarm_minutes") {
            const double minutes = val(value);
            // The check runs on the text, not on val's result, so "10m" or "-5" is refused while
            // "1.5" passes and becomes 90 s.
            if (value.empty() || value.find_first_not_of("0123456789.") != std::string::npos)
                return makeError(where + ": alarm_minutes must be a number of minutes");
            // Rounded to the nearest second: 0.01 minutes is 0.6 s, which becomes 1 s.
            site.alarmDelay = std::chrono::seconds(static_cast<long long>(minutes * 60 + 0.5));
        } else {
            return makeError(where + ": unknown key \"" + key + "\"");
        }
    }
    if (site.conninfo.empty()) return makeError(file.filename().string() + ": no conninfo");
    if (site.code.empty()) return makeError(file.filename().string() + ": no plant code");
    if (site.name.empty()) site.name = site.code;
    if (Status checked = fleet::checkConninfo(site.conninfo); !checked) return checked.error();
    return site;
}

Result<std::string> installationId(const fs::path& dataFolder) {
    const fs::path path = dataFolder / kInstallationFile;
    {
        std::ifstream in(path);
        std::string id;
        // A valid id already in the file is kept, so the central database goes on knowing the
        // plant code by it. A missing or malformed file gets a new id.
        if (in && std::getline(in, id) && isHexId(trimmed(id))) return trimmed(id);
    }
    std::random_device device;
    std::string id;
    static const char* kHex = "0123456789abcdef";
    // Each of the 32 digits comes from device() % 16. The id is written atomically before it is
    // returned.
    for (int i = 0; i < 32; ++i) id += kHex[device() % 16];
    if (Status written = writeFileAtomically(path, id + "\n"); !written) return written.error();
    return id;
}

}  // namespace kelmar
