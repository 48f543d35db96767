// Repair of a damaged database file. The damaged file is first copied aside unchanged, so the
// repair can lose nothing that was there; then every row that can still be read is copied into
// a fresh file with the right layout, which replaces the damaged one in a single rename.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/database.h"
#include "platform/diag_log.h"
#include "platform/durable_file.h"
#include "platform/notices.h"
#include "platform/sqlite_support.h"

namespace kelmar {
namespace fs = std::filesystem;
using sqlite::Statement;

namespace {

// Probing row by row past a damaged page stops after this many attempts per table, so that a
// garbage row number cannot keep the repair busy for hours.
constexpr long long kMaxProbesPerTable = 1'000'000;

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db != nullptr) sqlite3_close_v2(db);
    }
};

struct Salvage {
    long long rows = 0;
    long long refused = 0;   // read, but the new table would not take them (duplicate key, NULL key)
    bool damaged = false;    // some part of the table could not be read
};

Status fail(const fs::path& path, const std::string& detail) {
    std::string message = "repair " + path.string() + ": " + detail;
    diag().write("db", message);
    return makeError(std::move(message));
}

// "file:" URI for a path, so that the copy can be opened immutable: no locks, no journal
// rollback, no write of any kind; the copy set aside stays byte-identical.
std::string immutableUri(const fs::path& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

// Table names and CREATE statements of the source file; empty when its schema is unreadable.
std::vector<std::pair<std::string, std::string>> sourceObjects(sqlite3* src, const char* type) {
    std::vector<std::pair<std::string, std::string>> objects;
    auto stmt = Statement::prepare(src, std::string("SELECT name, sql, tbl_name FROM sqlite_master WHERE type = '") +
                                            type + "' AND name NOT LIKE 'sqlite_%'");
    if (!stmt) return objects;
    while (stmt->step() == SQLITE_ROW) {
        objects.emplace_back(dbText(stmt->value(0)), dbText(stmt->value(type[0] == 'i' ? 2 : 1)));
        if (type[0] == 'i') objects.back().second += '\n' + dbText(stmt->value(1));
    }
    return objects;
}

std::vector<std::string> sourceColumns(sqlite3* src, const std::string& table) {
    std::vector<std::string> columns;
    auto stmt = Statement::prepare(src, "SELECT name FROM pragma_table_info(?1)");
    if (!stmt || !stmt->bind({table})) return columns;
    while (stmt->step() == SQLITE_ROW) columns.push_back(dbText(stmt->value(0)));
    return columns;
}

// Copies the readable rows of one table, in row order. A scan that meets a damaged page
// resumes behind it: rows are probed one by one up to the highest row number the table
// reports, and the scan continues from the next row found.
Salvage salvageTable(sqlite3* src, sqlite3* dst, const std::string& table, const std::vector<std::string>& columns) {
    Salvage result;
    if (columns.empty()) {
        result.damaged = true;
        return result;
    }
    std::string list;
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        list += (i ? ", " : "") + sqlite::quoteName(columns[i]);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    const std::string from = " FROM " + sqlite::quoteName(table);
    auto scan = Statement::prepare(src, "SELECT rowid, " + list + from + " WHERE rowid > ?1 ORDER BY rowid");
    auto probe = Statement::prepare(src, "SELECT rowid, " + list + from + " WHERE rowid = ?1");
    auto insert = Statement::prepare(dst, "INSERT INTO " + sqlite::quoteName(table) + " (" + list + ") VALUES (" + marks + ")");
    if (!scan || !probe || !insert) {
        result.damaged = true;
        return result;
    }
    auto copyRow = [&](Statement& from) {
        std::vector<DbValue> values;
        for (size_t i = 0; i < columns.size(); ++i) values.push_back(from.value(static_cast<int>(i) + 1));
        const bool taken = insert->bind(values) && insert->step() == SQLITE_DONE;
        sqlite3_reset(insert->get());
        taken ? ++result.rows : ++result.refused;
    };

    long long last = std::numeric_limits<long long>::min();
    long long probes = 0;
    std::optional<long long> highest;
    for (;;) {
        sqlite3_reset(scan->get());
        if (!scan->bind({last})) break;
        int rc = SQLITE_OK;
        while ((rc = scan->step()) == SQLITE_ROW) {
            last = sqlite3_column_int64(scan->get(), 0);
            copyRow(*scan);
        }
        if (rc == SQLITE_DONE) break;
        result.damaged = true;
        if (!highest) {
            auto max = Statement::prepare(src, "SELECT max(rowid)" + from);
            if (!max || max->step() != SQLITE_ROW || sqlite3_column_type(max->get(), 0) == SQLITE_NULL) break;
            highest = sqlite3_column_int64(max->get(), 0);
        }
        bool resumed = false;
        while (last < *highest && probes < kMaxProbesPerTable) {
            ++last;
            ++probes;
            sqlite3_reset(probe->get());
            if (!probe->bind({last})) break;
            if (probe->step() == SQLITE_ROW) {
                copyRow(*probe);
                resumed = true;
                break;
            }
        }
        if (!resumed) break;
    }
    return result;
}

}  // namespace

Status repairDatabase(const fs::path& path, const DbSchema& schema) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail(path, "no such file");

    // 1. The damaged file, byte for byte, beside the original; an earlier copy is never replaced.
    const fs::path aside = freshSidePath(path, ".damaged-" + fileStamp());
    if (Status copied = copyFileDurably(path, aside); !copied) return fail(path, copied.error().message);
    diag().write("db", "damaged file " + path.string() + " copied aside to " + aside.string());

    // A journal left beside the damaged file belongs to it: it moves along with the copy (it
    // must never be rolled back into the new file).
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::path journal = path;
        journal += suffix;
        if (!fs::exists(journal, ec)) continue;
        fs::path journalAside = aside;
        journalAside += suffix;
        if (Status moved = renameDurably(journal, journalAside); !moved) return fail(path, moved.error().message);
    }

    // 2. A fresh file in the same folder, so that the final rename stays on one file system.
    std::string tempName = path.string() + ".repair-XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) return fail(path, "cannot create a temporary file beside it");
    // mkstemp makes the file private to its owner; the rebuilt file keeps the permissions
    // the damaged one had, so the plant's other tools and users can still read it.
    struct stat original {};
    if (::stat(path.c_str(), &original) == 0) (void)::fchmod(fd, original.st_mode & 07777);
    ::close(fd);
    const fs::path temp = tempName;
    auto abandon = [&](const std::string& detail) {
        fs::remove(temp, ec);  // only our own unfinished file
        return fail(path, detail);
    };

    {
        Connection dst;
        if (sqlite3_open_v2(temp.c_str(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return abandon("open new file: " + sqlite::lastError(dst.db));
        sqlite::exec(dst.db, "PRAGMA journal_mode=DELETE");
        sqlite::exec(dst.db, "PRAGMA synchronous=FULL");
        if (sqlite::exec(dst.db, "BEGIN IMMEDIATE") != SQLITE_OK) return abandon("begin: " + sqlite::lastError(dst.db));
        for (const TableDef& table : schema.tables) {
            if (sqlite::exec(dst.db, sqlite::createTableSql(table)) != SQLITE_OK ||
                (!table.primaryKey.empty() && sqlite::exec(dst.db, sqlite::createPrimaryIndexSql(table)) != SQLITE_OK))
                return abandon("create " + table.name + ": " + sqlite::lastError(dst.db));
        }

        // 3. Every readable row, read from the copy set aside.
        Connection src;
        std::string summary;
        if (sqlite3_open_v2(immutableUri(aside).c_str(), &src.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            sqlite3_extended_result_codes(src.db, 1);
            // Lets SQLite read a file shorter than its header claims (cut off by a crash or a
            // full disk) instead of refusing it whole; the copy is read-only, nothing is written.
            sqlite::exec(src.db, "PRAGMA writable_schema=ON");
            const auto tables = sourceObjects(src.db, "table");
            std::set<std::string, DbNameLess> found;
            for (const auto& [name, sql] : tables) found.insert(name);
            std::set<std::string, DbNameLess> extras;
            for (const auto& [name, sql] : tables) {
                if (schema.table(name) != nullptr) continue;
                // A table the caller did not name is kept with its own layout rather than dropped.
                if (sqlite::exec(dst.db, sql) == SQLITE_OK) extras.insert(name);
            }
            for (const auto& [index, tableAndSql] : sourceObjects(src.db, "index")) {
                const auto cut = tableAndSql.find('\n');
                if (extras.count(tableAndSql.substr(0, cut)) && cut + 1 < tableAndSql.size())
                    sqlite::exec(dst.db, tableAndSql.substr(cut + 1));
            }
            auto salvage = [&](const std::string& name, const std::vector<std::string>& columns) {
                const Salvage s = salvageTable(src.db, dst.db, name, columns);
                summary += " " + name + ": " + std::to_string(s.rows) + " rows" + (s.damaged ? " (damaged part lost)" : "") +
                           (s.refused ? ", " + std::to_string(s.refused) + " refused" : "") + ";";
            };
            for (const TableDef& table : schema.tables) {
                if (!found.count(table.name)) continue;
                std::vector<std::string> columns;
                const auto present = sourceColumns(src.db, table.name);
                for (const ColumnDef& column : table.columns) {
                    for (const std::string& have : present) {
                        if (sqlite::sameName(have, column.name)) columns.push_back(column.name);
                    }
                }
                salvage(table.name, columns);
            }
            for (const std::string& name : extras) salvage(name, sourceColumns(src.db, name));
        }
        if (summary.empty()) summary = " nothing readable";

        if (sqlite::exec(dst.db, "COMMIT") != SQLITE_OK) return abandon("commit: " + sqlite::lastError(dst.db));
        diag().write("db", "salvaged from " + aside.string() + ":" + summary);
    }

    // 4. The new file replaces the damaged one in one step.
    if (Status synced = syncPath(temp, false); !synced) return abandon(synced.error().message);
    if (Status renamed = renameDurably(temp, path); !renamed) return abandon(renamed.error().message);
    diag().write("db", "repaired " + path.string());
    postNotice(Notice{NoticeKind::DatabaseRepaired, path.string()});
    return {};
}

}  // namespace kelmar
