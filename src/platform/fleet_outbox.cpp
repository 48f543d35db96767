/*
 * Writes the fleet outbox rows. Each note first checks for the site file, creates the outbox table
 * on first use and inserts one row through the caller's Database, so it becomes part of any
 * transaction the caller has open. Batch notes and design notes create the table with different
 * columns, both with an INTEGER PRIMARY KEY Id. dbRowJson renders a design row as the JSON stored
 * in Contents, escaping names and texts through appendJsonText.
 */
#include "platform/fleet_outbox.h"

#include <cmath>
#include <system_error>

#include "core/format.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// IF NOT EXISTS lets this run before every insert; a table that already exists keeps its columns
// whatever columns says.
Status makeOutbox(Database& db, std::string_view columns) {
    return db.execute("CREATE TABLE IF NOT EXISTS " + std::string(kFleetOutboxTable) +
                      " (Id INTEGER PRIMARY KEY, " + std::string(columns) + ")");
}

// Appends text as the inside of a JSON string; invalid UTF-8 becomes U+FFFD.
void appendJsonText(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                static const char* kHex = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The lead byte fixes the sequence length: C2..DF start two bytes, E0..EF three, F0..F4
        // four; 80..C1 start none and are replaced.
        std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        bool valid = length > 0 && i + length <= n;
        // Each byte after the lead must be a continuation byte of the form 10xxxxxx.
        for (std::size_t k = 1; valid && k < length; ++k) valid = (p[i + k] & 0xC0) == 0x80;
        if (valid && length == 3) {
            // The lead and first continuation suffice to reject overlong forms below U+0800 and
            // the surrogates; e.g. ED A0 80 gives 0xD800 and is replaced.
            const unsigned cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6);
            valid = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (valid && length == 4) {
            // Rejects overlong four-byte forms below U+10000 and values past U+10FFFF; e.g. F4 90
            // 80 80 gives 0x110000.
            const unsigned cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12);
            valid = cp >= 0x10000 && cp <= 0x10FFFF;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // One U+FFFD per rejected byte, and scanning resumes at the next byte, so a cut-off
            // sequence at the end gives one replacement per byte.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
}

}  // namespace

bool fleetMirrorOn(const fs::path& dataFolder) {
    std::error_code ec;
    return fs::is_regular_file(dataFolder / kFleetSiteFile, ec);
}

fs::path dataFolderOfMonth(const fs::path& monthDatabase) { return monthDatabase.parent_path().parent_path(); }

Status noteBatchInOutbox(Database& db, std::string_view date, double serial, char kind) {
    // The data folder is derived from the database's own path, two levels up.
    if (!fleetMirrorOn(dataFolderOfMonth(db.path()))) return {};
    if (Status made = makeOutbox(db, "WkD TEXT NOT NULL, TN REAL NOT NULL, Kind TEXT NOT NULL"); !made) return made;
    // The kind goes in as a one-character text.
    return db.execute("INSERT INTO " + std::string(kFleetOutboxTable) + " (WkD, TN, Kind) VALUES (?, ?, ?)",
                      {DbValue{std::string(date)}, DbValue{serial}, DbValue{std::string(1, kind)}});
}

Status noteDesignInOutbox(Database& db, const fs::path& dataFolder, const DbRow& row) {
    if (!fleetMirrorOn(dataFolder)) return {};
    if (Status made = makeOutbox(db, "SN REAL NOT NULL, Tm TEXT, Na TEXT, Contents TEXT NOT NULL"); !made) return made;
    return db.execute("INSERT INTO " + std::string(kFleetOutboxTable) + " (SN, Tm, Na, Contents) VALUES (?, ?, ?, ?)",
                      {DbValue{row.real("SN")}, DbValue{row.text("Tm")}, DbValue{row.text("Na")}, DbValue{dbRowJson(row)}});
}

std::string dbRowJson(const DbRow& row) {
    std::string out = "{";
    bool first = true;
    // Columns appear in row.cols order; names are escaped like text values.
    for (const auto& [name, value] : row.cols) {
        if (!first) out += ',';
        first = false;
        out += '"';
        appendJsonText(out, name);
        out += "\":";
        if (std::holds_alternative<std::monostate>(value)) {
            out += "null";
        } else if (const auto* i = std::get_if<long long>(&value)) {
            out += std::to_string(*i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            // NaN and infinities have no JSON form and become null; finite reals use dbText's
            // text.
            out += std::isfinite(*d) ? dbText(value) : std::string("null");
        } else {
            out += '"';
            appendJsonText(out, std::get<std::string>(value));
            out += '"';
        }
    }
    out += '}';
    return out;
}

}  // namespace kelmar
