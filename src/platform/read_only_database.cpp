/*
 * Opens a database file through a read-only "file:" URI and runs SELECTs on it, either collecting
 * every row or passing rows one at a time to a callback. open checks that the file exists, opens
 * it, reads the schema table as a probe and registers the extra functions. query and forEachRow
 * share the same prepare, bind and step sequence. Both report failures through failed, which also
 * logs them. The handle is move-only and closes its connection once.
 */
#include "platform/read_only_database.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

#include "platform/diag_log.h"
#include "platform/sqlite_support.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// A file name in a "file:" URI: every byte that is not plainly safe is written as %HH, so
// that '?', '#' or '%' in a folder name can never add a parameter to the URI.
std::string uriOf(const fs::path& path, ReadOnlyDatabase::Mode mode) {
    // Each unsafe byte becomes % followed by two hex digits, high nibble first: a space (0x20)
    // becomes %20.
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                          c == '.' || c == '-' || c == '_';
        if (safe) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    // With immutable=1, SQLite treats the file as unchanging and takes no locks. mode=ro alone
    // still locks as any reader does.
    uri += mode == ReadOnlyDatabase::Mode::Snapshot ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

// Every failure is both logged under "db" and returned, with the path first so the log line names
// the file.
Error failed(const fs::path& path, const std::string& detail) {
    std::string message = "read " + path.string() + ": " + detail;
    diag().write("db", message);
    return makeError(std::move(message));
}

}  // namespace

Result<ReadOnlyDatabase> ReadOnlyDatabase::open(const fs::path& path, Mode mode, bool* damaged) {
    // Cleared first, so the caller sees false for every failure that is not damage, including a
    // missing file.
    if (damaged != nullptr) *damaged = false;
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined is treated as missing.
    if (!fs::is_regular_file(path, ec)) return failed(path, "no such file");
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uriOf(path, mode).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails. Its message is preferred, and
        // the handle is closed in either case (closing null does nothing).
        Error error = failed(path, db ? sqlite::lastError(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return error;
    }
    // Wrapped before the later checks, so any failure return from here on closes the connection
    // through the destructor.
    ReadOnlyDatabase handle(db, path);
    sqlite3_extended_result_codes(db, 1);
    // The end of batch holds its write lock only for one row; wait for it rather than fail.
    sqlite3_busy_timeout(db, 2000);
    // The first read of the header: a file that is no database shows itself here.
    if (auto check = handle.query("SELECT count(*) FROM sqlite_master", {}, damaged); !check) return check.error();
    if (int registered = sqlite::registerJetFunctions(db); registered != SQLITE_OK)
        return failed(path, std::string("register functions: ") + sqlite3_errstr(registered));
    return handle;
}

ReadOnlyDatabase::ReadOnlyDatabase(ReadOnlyDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

ReadOnlyDatabase& ReadOnlyDatabase::operator=(ReadOnlyDatabase&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

ReadOnlyDatabase::~ReadOnlyDatabase() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

Result<std::vector<DbRow>> ReadOnlyDatabase::query(std::string_view sql, const std::vector<DbValue>& params,
                                                   bool* damaged) {
    auto failure = [&](const std::string& detail) {
        // Damage is judged from the connection's latest extended error code, so it is read before
        // anything else runs on the connection.
        if (damaged != nullptr) *damaged = sqlite::isDamageCode(sqlite3_extended_errcode(db_));
        return failed(path_, detail);
    };
    // A moved-from handle has no connection, so it fails without calling SQLite.
    if (db_ == nullptr) return failed(path_, "closed");
    auto stmt = sqlite::Statement::prepare(db_, sql);
    if (!stmt) return failure(stmt.error().message);
    if (auto bound = stmt->bind(params); !bound) return failure(bound.error().message);
    std::vector<DbRow> rows;
    int rc = SQLITE_OK;
    while ((rc = stmt->step()) == SQLITE_ROW) rows.push_back(stmt->row());
    // Any end other than SQLITE_DONE, such as a busy timeout or a damaged page, throws away the
    // rows already collected.
    if (rc != SQLITE_DONE) return failure(sqlite::lastError(db_));
    return rows;
}

Status ReadOnlyDatabase::forEachRow(std::string_view sql, const std::vector<DbValue>& params,
                                    const std::function<void(const std::vector<DbValue>&)>& each, bool* damaged) {
    auto failure = [&](const std::string& detail) {
        if (damaged != nullptr) *damaged = sqlite::isDamageCode(sqlite3_extended_errcode(db_));
        return failed(path_, detail);
    };
    if (db_ == nullptr) return failed(path_, "closed");
    auto stmt = sqlite::Statement::prepare(db_, sql);
    if (!stmt) return failure(stmt.error().message);
    if (auto bound = stmt->bind(params); !bound) return failure(bound.error().message);
    // One buffer, sized to the statement's column count, is reused for every row.
    std::vector<DbValue> values(static_cast<std::size_t>(stmt->columnCount()));
    int rc = SQLITE_OK;
    while ((rc = stmt->step()) == SQLITE_ROW) {
        for (std::size_t c = 0; c < values.size(); ++c) values[c] = stmt->value(static_cast<int>(c));
        // The callback gets the same vector each time, overwritten by the next row, so it must
        // copy anything it needs to keep.
        each(values);
    }
    if (rc != SQLITE_DONE) return failure(sqlite::lastError(db_));
    return {};
}

}  // namespace kelmar
