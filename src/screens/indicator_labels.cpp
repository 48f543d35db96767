/*
 * Turns a site's lamp-name text into one name per lamp plus a note for each line it drops, and
 * loads that text from the data folder. parseIndicatorLabels reads line by line: it strips a UTF-8
 * byte order mark, carriage returns and blanks, skips comments, then checks the lamp number, its
 * range, the name, its UTF-8 form and repeats. loadIndicatorLabels returns empty names for a
 * missing or unreadable file and writes every skipped line to the diagnostic log.
 */
#include "screens/indicator_labels.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/diag_log.h"

namespace kelmar {
namespace {

// A name goes on a label and into the log: it must be whole UTF-8.
bool validUtf8(std::string_view text) {
    // Control bytes below 0x20 other than tab are refused; lead bytes C2..DF, E0..EF and F0..F4
    // take 1, 2 or 3 continuation bytes of the form 10xxxxxx, and any other lead byte is refused.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t') return false;
            ++i;
            continue;
        }
        std::size_t more = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        // The last continuation byte sits at i+more and must lie inside the text, e.g. a two-byte
        // lead as the final byte is refused.
        if (i + more >= text.size()) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += more + 1;
    }
    return true;
}

// Only spaces and tabs are trimmed; an all-blank text gives an empty view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

IndicatorLabels parseIndicatorLabels(std::string_view text) {
    IndicatorLabels labels;
    // Line numbers start at 1, so 0 here means the lamp is not named yet.
    std::array<int, kIndicatorLamps> namedOn{};  // the line that named each lamp, 0 none
    // A file saved by a Windows editor starts with a byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and the loop then ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const auto skip = [&](const std::string& why) {
            labels.skipped.push_back("line " + std::to_string(lineNo) + ": " + why);
        };
        std::size_t digits = 0;
        while (digits < line.size() && digits < 3 && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits == 0 || (digits < line.size() && line[digits] != ' ' && line[digits] != '\t')) {
            skip("does not start with a lamp number");
            continue;
        }
        // Three digits at most keep stoi within 0..999; no sign is accepted, so the lamp is never
        // negative.
        const int lamp = std::stoi(std::string(line.substr(0, digits)));
        const std::string_view name = trim(line.substr(digits));
        if (lamp >= kIndicatorLamps) {
            skip("lamp " + std::to_string(lamp) + " is not one of 0.." + std::to_string(kIndicatorLamps - 1));
        } else if (name.empty()) {
            skip("lamp " + std::to_string(lamp) + " has no name");
        } else if (!validUtf8(name)) {
            skip("lamp " + std::to_string(lamp) + ": the name is not UTF-8 text");
        } else if (namedOn[static_cast<std::size_t>(lamp)] != 0) {
            skip("lamp " + std::to_string(lamp) + " was named on line " +
                 std::to_string(namedOn[static_cast<std::size_t>(lamp)]) + " already");
        } else {
            labels.names[static_cast<std::size_t>(lamp)] = std::string(name);
            namedOn[static_cast<std::size_t>(lamp)] = lineNo;
        }
    }
    return labels;
}

std::shared_ptr<const IndicatorNames> loadIndicatorLabels(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code forms report problems without throwing; a missing file gives empty names and
    // no log entry.
    if (!std::filesystem::exists(file, ec)) return std::make_shared<const IndicatorNames>();
    std::ifstream in(file, std::ios::binary);
    // A directory or a file that does not open is logged and gives empty names.
    if (!std::filesystem::is_regular_file(file, ec) || !in.is_open()) {
        diag().write("lamp labels", file.string() + ": cannot be read; the lamps show their numbers");
        return std::make_shared<const IndicatorNames>();
    }
    std::ostringstream text;
    // The whole file is read into memory before parsing.
    text << in.rdbuf();
    IndicatorLabels labels = parseIndicatorLabels(text.str());
    for (const std::string& note : labels.skipped) diag().write("lamp labels", file.string() + " " + note + ", skipped");
    return std::make_shared<const IndicatorNames>(std::move(labels.names));
}

}  // namespace kelmar
