/*
 * Keeps each batch's planned moisture per aggregate bin, as a percent and the source it came from.
 * packBatchMoisture writes it as text such as "6:4.50:" followed by the source character, with
 * entries separated by ';'. unpackBatchMoisture reads that text back. storeBatchMoisture turns the
 * text into rows of a table keyed by working date, serial and bin, and readBatchMoisture returns
 * those rows. The stored Source column holds the words from moistureSourceName, not the packed
 * characters.
 */
#include "records/batch_moisture.h"

#include <algorithm>
#include <charconv>

#include "core/format.h"

namespace kelmar {
namespace {

// These are the only source characters that unpackBatchMoisture accepts. Any other character in
// the third field drops that entry.
constexpr MoistureSource kSources[] = {MoistureSource::Typed, MoistureSource::Measured, MoistureSource::Fallback};

bool isSource(char c) {
    for (MoistureSource s : kSources) {
        if (static_cast<char>(s) == c) return true;
    }
    return false;
}

// Empty parts are kept, so "a;;b" gives three parts and "a;" gives "a" and "". An empty text gives
// one empty part, which is why unpackBatchMoisture returns early on empty input.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(by, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

// Typed and any value outside the enum both come out as "typed". readBatchMoisture relies on these
// exact words when it maps them back.
const char* moistureSourceName(MoistureSource source) {
    switch (source) {
        case MoistureSource::Measured: return "measured";
        case MoistureSource::Fallback: return "fallback";
        case MoistureSource::Typed: break;
    }
    return "typed";
}

// Only bins with a set weight above zero are written. Gravel bins come first as 1 to 5, then sand
// bins as 6 to 10, and each count is capped at five. With two gravels and one sand, bins 1, 2 and
// 6 are checked.
std::string packBatchMoisture(const Plant& plant, const BatchRecord& record, const BinValues& set) {
    std::string out;
    auto add = [&](int bin) {
        if (set[bin] <= 0) return;
        const PlannedMoisture& m = record.Moisture[bin];
        if (!out.empty()) out += ';';
        out += formatNumber(bin, "0") + ":" + formatNumber(m.percent, "0.00") + ":" + static_cast<char>(m.source);
    };
    for (int g = 1; g <= std::min(plant.aggregates.GradingGravelCount, 5); ++g) add(g);
    for (int s = 1; s <= std::min(plant.aggregates.GradingSandCount, 5); ++s) add(5 + s);
    return out;
}

// A part that is malformed is skipped rather than failing the whole text. That covers a wrong
// field count, an unknown source, numbers with trailing characters, or a bin outside 1 to 10.
std::vector<StoredMoisture> unpackBatchMoisture(std::string_view packed) {
    std::vector<StoredMoisture> values;
    if (packed.empty()) return values;
    for (std::string_view part : split(packed, ';')) {
        const std::vector<std::string_view> fields = split(part, ':');
        if (fields.size() != 3 || fields[2].size() != 1 || !isSource(fields[2][0])) continue;
        StoredMoisture m;
        const auto bin = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), m.bin);
        const auto pct = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), m.percent);
        if (bin.ec != std::errc{} || bin.ptr != fields[0].data() + fields[0].size() || pct.ec != std::errc{} ||
            pct.ptr != fields[1].data() + fields[1].size() || m.bin < 1 || m.bin > 10) {
            continue;
        }
        m.source = static_cast<MoistureSource>(fields[2][0]);
        values.push_back(m);
    }
    return values;
}

Status storeBatchMoisture(Database& db, std::string_view date, double serial, std::string_view packed) {
    // The table is created on the first store, so a database that never stored moisture has no
    // such table.
    const std::string table(kBatchMoistureTable);
    if (Status made = db.execute("CREATE TABLE IF NOT EXISTS " + table +
                                 " (WkD TEXT NOT NULL, TN REAL NOT NULL, Bin INTEGER NOT NULL, Pct REAL NOT NULL,"
                                 " Source TEXT NOT NULL, PRIMARY KEY (WkD, TN, Bin))");
        !made) {
        return made;
    }
    const DbValue wkd{std::string(date)};
    // Earlier rows of this batch are removed first. Storing the same batch again therefore
    // replaces its bins instead of breaking the primary key, and an empty packed text leaves the
    // batch with no rows.
    if (Status cleared = db.execute("DELETE FROM " + table + " WHERE WkD = ? AND TN = ?", {wkd, DbValue{serial}});
        !cleared) {
        return cleared;
    }
    for (const StoredMoisture& m : unpackBatchMoisture(packed)) {
        Status added = db.execute("INSERT INTO " + table + " (WkD, TN, Bin, Pct, Source) VALUES (?, ?, ?, ?, ?)",
                                  {wkd, DbValue{serial}, DbValue{static_cast<long long>(m.bin)}, DbValue{m.percent},
                                   DbValue{std::string(moistureSourceName(m.source))}});
        if (!added) return added;
    }
    return {};
}

Result<std::vector<StoredMoisture>> readBatchMoisture(Database& db, std::string_view date, double serial) {
    std::vector<StoredMoisture> values;
    // When the table is missing, the result is an empty list rather than an error.
    auto exists = db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                           {DbValue{std::string(kBatchMoistureTable)}});
    if (!exists) return exists.error();
    if (exists->empty()) return values;
    auto rows = db.query("SELECT Bin, Pct, Source FROM " + std::string(kBatchMoistureTable) +
                             " WHERE WkD = ? AND TN = ? ORDER BY Bin",
                         {DbValue{std::string(date)}, DbValue{serial}});
    if (!rows) return rows.error();
    for (const DbRow& row : *rows) {
        StoredMoisture m;
        m.bin = static_cast<int>(row.integer("Bin"));
        m.percent = row.real("Pct");
        const std::string source = row.text("Source");
        // Any text other than "measured" or "fallback" reads back as Typed.
        m.source = source == "measured" ? MoistureSource::Measured
                   : source == "fallback" ? MoistureSource::Fallback
                                          : MoistureSource::Typed;
        values.push_back(m);
    }
    return values;
}

}  // namespace kelmar
