/*
 * Reads the fleet outbox tables of the plant's month databases and of the design store, and keeps
 * the confirmed point in fleet.cursor. load fills months_ and designs_ from the cursor. next lists
 * the month files in month order and skips any whose signature matches the one recorded when it
 * was last found fully sent. For the others it reads the outbox rows after that month's sent id,
 * joined to their row of table S, up to the limit. confirm moves each point past a round, clears
 * the signatures so those files are opened again, and saves. pending_ counts waiting rows in every
 * changed file, including months left out because the round was full.
 */
#include "mirror/outbox_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/durable_file.h"
#include "platform/fleet_outbox.h"
#include "platform/read_only_database.h"
#include "records/batch_accuracy.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCursorFile = "fleet.cursor";
constexpr const char* kDesignFile = "MzBhp.Mdb";

bool digits(std::string_view text, std::size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view text, std::size_t from, std::size_t count) {
    return static_cast<int>(val(text.substr(from, count)));
}

// Seconds since the epoch of a local date and time; what mktime makes of the plant's clock.
double localEpoch(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // tm_isdst -1 lets mktime decide whether daylight saving applied on that date, so a local time
    // from summer is not off by an hour.
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// The time a batch was stored: its production date "mm-dd" and time "hhmmss" in the year of
// its working date (a batch made just after New Year on the old working date, or before it
// on the new one, takes the year next to it); the working date's midnight where they do
// not read.
double storedAtOf(const DbRow& row) {
    const std::string wkd = row.text("WkD");
    // A WkD that is not exactly eight digits falls back to year 1970, month 1.
    const int year = digits(wkd, 8) ? number(wkd, 0, 4) : 1970;
    const int wkMonth = digits(wkd, 8) ? number(wkd, 4, 2) : 1;
    const std::string prd = trimmed(row.text("PrD"));
    std::string ptm;
    // Only the digits of PTm are kept, so "12:34:56" reads as 123456.
    for (char c : row.text("PTm")) {
        if (c >= '0' && c <= '9') ptm += c;
    }
    if (prd.size() == 5 && prd[2] == '-' && digits(prd.substr(0, 2), 2) && digits(prd.substr(3), 2) && ptm.size() == 6) {
        const int month = number(prd, 0, 2);
        int y = year;
        // Example: working date 20231231 with production date "01-01" gives year 2024, and working
        // date 20240101 with "12-31" gives 2023.
        if (month == 1 && wkMonth == 12) ++y;
        if (month == 12 && wkMonth == 1) --y;
        return localEpoch(y, month, number(prd, 3, 2), number(ptm, 0, 2), number(ptm, 2, 2), number(ptm, 4, 2));
    }
    return localEpoch(year, wkMonth, digits(wkd, 8) ? number(wkd, 6, 2) : 1, 0, 0, 0);
}

std::string signatureOfFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    // The signature is the size plus the modification time to the nanosecond, and a write that
    // changes either counts as a change. A missing file gives "-", which differs from the empty
    // signature a file starts with.
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

Result<bool> hasOutbox(ReadOnlyDatabase& db) {
    // The outbox table is looked up in sqlite_master, so a file made before it existed reads as
    // having no outbox instead of failing the query.
    auto rows = db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                         {DbValue{std::string(kFleetOutboxTable)}});
    if (!rows) return rows.error();
    return !rows->empty();
}

}  // namespace

fleet::MirroredBatch mirroredBatchOf(const DbRow& row) {
    fleet::MirroredBatch b;
    const std::string wkd = row.text("WkD");
    // Example: 20240315 becomes "2024-03-15". A WkD that is not eight digits becomes "1970-01-01".
    b.workDate = digits(wkd, 8) ? wkd.substr(0, 4) + "-" + wkd.substr(4, 2) + "-" + wkd.substr(6, 2) : "1970-01-01";
    b.serial = row.integer("TN");
    b.storedAt = storedAtOf(row);
    b.designCode = row.integer("SN");
    b.designName = row.text("Na");
    b.m3 = row.real("M3");
    b.truck = row.integer("CN");
    b.batchNo = row.integer("BN");
    b.handEntered = row.integer("Sp1") == 1;
    const std::string hco = trimmed(row.text("HCo"));
    // HCo is taken only when it is digits and dots. Anything else leaves mixingS at its default.
    if (!hco.empty() && hco.find_first_not_of("0123456789.") == std::string::npos) b.mixingS = val(hco);
    b.rowJson = dbRowJson(row);
    for (const BinError& e : batchErrors(row.text("SVal"), row.text("AVal"))) {
        fleet::MirroredMaterial m;
        fleet::describeBin(e.bin, m);
        m.setKg = e.setKg;
        m.weighedKg = e.actualKg;
        m.errorPct = e.errorPct();
        b.materials.push_back(std::move(m));
    }
    return b;
}

OutboxReader::OutboxReader(fs::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

Status OutboxReader::load() {
    // Clearing first makes load replace the state. A missing or unreadable cursor file leaves
    // every outbox at its start, and load always returns success.
    months_.clear();
    designs_ = {};
    std::ifstream in(dataFolder_ / kCursorFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, key, id, sentKey;
        fields >> kind >> key >> id >> sentKey;
        // A month line reads "month yyyymm id key". The designs line has no month, so its id
        // arrives in key and its key arrives in id. A month line whose key is not six digits is
        // ignored.
        if (kind == "month" && digits(key, 6)) months_[key] = Seen{static_cast<std::int64_t>(val(id)), sentKey, {}};
        if (kind == "designs") designs_ = Seen{static_cast<std::int64_t>(val(key)), id, {}};
    }
    return {};
}

Status OutboxReader::save() const {
    std::string text = "designs " + std::to_string(designs_.sent) + " " + designs_.sentKey + "\n";
    for (const auto& [month, seen] : months_) {
        // Months with nothing sent are left out, and load then reads them as starting from 0,
        // which is the same point.
        if (seen.sent > 0) text += "month " + month + " " + std::to_string(seen.sent) + " " + seen.sentKey + "\n";
    }
    return writeFileAtomically(dataFolder_ / kCursorFile, text);
}

void OutboxReader::checkOutboxKept(ReadOnlyDatabase& db, const std::string& what, const std::string& keySql, Seen& seen) {
    // With nothing sent there is no row to compare against.
    if (seen.sent <= 0) return;
    auto rows = db.query("SELECT " + keySql + " AS FleetKey FROM FleetOutbox WHERE Id = ?",
                         {DbValue{static_cast<long long>(seen.sent)}});
    // A failed query leaves the point as it is.
    if (!rows) return;
    // The point stands when row sent still exists and holds the saved key. An empty saved key
    // accepts whatever key the row holds.
    if (!rows->empty() && (seen.sentKey.empty() || rows->front().text("FleetKey") == seen.sentKey)) return;
    diag().write("fleet mirror", "the outbox of " + what + " was made anew; it is sent again from its start");
    seen.sent = 0;
    seen.sentKey.clear();
}

std::string OutboxReader::signatureOf(const fs::path& database) const {
    // A commit in WAL mode changes the -wal file; a checkpoint, the file itself.
    return signatureOfFile(database) + "/" + signatureOfFile(database.string() + "-wal");
}

Result<OutboxRound> OutboxReader::next(std::size_t limit) {
    OutboxRound round;
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    // Listing errors go to ec and end that listing, so a folder that cannot be listed yields no
    // files instead of an error.
    for (const auto& year : fs::directory_iterator(dataFolder_, ec)) {
        const std::string name = year.path().filename().string();
        // Only folders named "Year" plus four digits are taken, and in them only "MzSvD" plus two
        // digits plus ".Mdb". Example: Year2024/MzSvD03.Mdb gets the month key 202403.
        if (name.size() != 8 || name.rfind("Year", 0) != 0 || !digits(name.substr(4), 4)) continue;
        for (const auto& file : fs::directory_iterator(year.path(), ec)) {
            const std::string f = file.path().filename().string();
            if (f.size() == 11 && f.rfind("MzSvD", 0) == 0 && f.substr(7) == ".Mdb" && digits(f.substr(5, 2), 2))
                files.emplace_back(name.substr(4) + f.substr(5, 2), file.path());
        }
    }
    // Sorting on the "yyyymm" key puts the oldest month first.
    std::sort(files.begin(), files.end());
    std::size_t pending = 0;
    for (const auto& [month, path] : files) {
        Seen& seen = months_[month];
        const std::string signature = signatureOf(path);
        if (signature == seen.signature) continue;
        auto db = ReadOnlyDatabase::open(path, ReadOnlyDatabase::Mode::Shared);
        if (!db) return db.error();
        auto outbox = hasOutbox(*db);
        if (!outbox) return outbox.error();
        // A file without an outbox table is recorded as seen and is not opened again until its
        // signature changes.
        if (!*outbox) {
            seen.signature = signature;
            continue;
        }
        checkOutboxKept(*db, path.filename().string() + " of " + month.substr(0, 4), "WkD || '/' || TN", seen);
        auto count = db->query("SELECT count(*) AS n FROM FleetOutbox WHERE Id > ?", {DbValue{static_cast<long long>(seen.sent)}});
        if (!count) return count.error();
        const auto waiting = static_cast<std::size_t>(count->empty() ? 0 : count->front().integer("n"));
        pending += waiting;
        // A month with nothing waiting records its signature, so it is skipped until the file
        // changes.
        if (waiting == 0) {
            seen.signature = signature;
            continue;
        }
        // Once the round is full, later months are still counted in pending but not read. Their
        // signatures stay unrecorded, so they are opened again next time.
        if (round.batches.size() >= limit) continue;
        auto rows = db->query(
            "SELECT o.Id AS FleetId, o.WkD || '/' || o.TN AS FleetKey, S.* FROM FleetOutbox o "
            "LEFT JOIN S ON S.WkD = o.WkD AND S.TN = o.TN WHERE o.Id > ? ORDER BY o.Id LIMIT ?",
            {DbValue{static_cast<long long>(seen.sent)}, DbValue{static_cast<long long>(limit - round.batches.size())}});
        if (!rows) return rows.error();
        for (DbRow& row : *rows) {
            OutboxBatch item;
            item.month = month;
            item.id = row.integer("FleetId");
            item.key = row.text("FleetKey");
            // Through the LEFT JOIN, a NULL WkD means the outbox row has no matching row in S.
            item.found = !row.isNull("WkD");
            if (item.found) {
                // The two outbox columns are removed, so mirroredBatchOf and its rowJson see only
                // the columns of S.
                row.cols.erase("FleetId");
                row.cols.erase("FleetKey");
                item.batch = mirroredBatchOf(row);
            }
            round.batches.push_back(std::move(item));
        }
    }

    const fs::path designs = dataFolder_ / kDesignFile;
    const std::string signature = signatureOf(designs);
    // Designs are read in full, with no limit, and only when the file exists and its signature has
    // changed.
    if (signature != designs_.signature && fs::exists(designs, ec)) {
        auto db = ReadOnlyDatabase::open(designs, ReadOnlyDatabase::Mode::Shared);
        if (!db) return db.error();
        auto outbox = hasOutbox(*db);
        if (!outbox) return outbox.error();
        std::vector<DbRow> rows;
        if (*outbox) {
            checkOutboxKept(*db, kDesignFile, "SN || '/' || Tm", designs_);
            auto read = db->query("SELECT Id, SN || '/' || Tm AS FleetKey, SN, Tm, Na, Contents FROM FleetOutbox "
                                  "WHERE Id > ? ORDER BY Id",
                                  {DbValue{static_cast<long long>(designs_.sent)}});
            if (!read) return read.error();
            rows = std::move(*read);
        }
        // The signature is recorded only when no design is waiting. Otherwise the file is read
        // again until confirm has moved past its rows.
        if (rows.empty()) designs_.signature = signature;
        for (const DbRow& row : rows) {
            OutboxDesign item;
            item.id = row.integer("Id");
            item.key = row.text("FleetKey");
            item.design.code = row.integer("SN");
            item.design.name = row.text("Na");
            item.design.contentsJson = row.text("Contents");
            const std::string tm = row.text("Tm");
            // A Tm that is not exactly 14 digits gives changedAt 0.
            item.design.changedAt = digits(tm, 14) ? localEpoch(number(tm, 0, 4), number(tm, 4, 2), number(tm, 6, 2),
                                                                number(tm, 8, 2), number(tm, 10, 2), number(tm, 12, 2))
                                                   : 0;
            round.designs.push_back(std::move(item));
        }
        pending += rows.size();
    }
    pending_ = pending;
    return round;
}

Status OutboxReader::confirm(const OutboxRound& round) {
    // An empty round changes nothing and does not rewrite the cursor.
    if (round.empty()) return {};
    for (const OutboxBatch& item : round.batches) {
        Seen& seen = months_[item.month];
        // The point only moves forward. Rows come in id order, so the last row of a month sets its
        // point and key.
        if (item.id > seen.sent) {
            seen.sent = item.id;
            seen.sentKey = item.key;
        }
        // Clearing the signature makes next reopen this month and find whatever came after the
        // round.
        seen.signature.clear();
    }
    for (const OutboxDesign& item : round.designs) {
        if (item.id > designs_.sent) {
            designs_.sent = item.id;
            designs_.sentKey = item.key;
        }
    }
    designs_.signature.clear();
    // The subtraction is floored at zero, like the count in sendRound, so a round larger than the
    // estimate gives 0 instead of wrapping.
    pending_ -= std::min(pending_, round.batches.size() + round.designs.size());
    return save();
}

}  // namespace kelmar
