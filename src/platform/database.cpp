#include "platform/database.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/db_values.h"
#include "platform/diag_log.h"
#include "platform/sqlite_support.h"

namespace kelmar {
namespace fs = std::filesystem;
using sqlite::Statement;

namespace {

// A connection that closes itself unless it is handed over.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db != nullptr) sqlite3_close_v2(db);
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

Error logged(const fs::path& path, std::string_view operation, std::string_view detail) {
    std::string message = std::string(operation) + " " + path.string() + ": " + std::string(detail);
    diag().write("db", message);
    return makeError(std::move(message));
}

// Problems met while opening: whether they mean the file is damaged decides on a repair.
struct OpenProblem {
    std::string detail;
    bool damaged = false;
};

std::optional<OpenProblem> checkIntegrity(sqlite3* db) {
    auto stmt = Statement::prepare(db, "PRAGMA quick_check");
    if (!stmt) return OpenProblem{stmt.error().message, sqlite::isDamageCode(sqlite3_errcode(db))};
    std::string findings;
    int rc = SQLITE_OK;
    while ((rc = stmt->step()) == SQLITE_ROW) {
        const std::string line = dbText(stmt->value(0));
        if (line != "ok") findings += (findings.empty() ? "" : "; ") + line;
    }
    if (rc != SQLITE_DONE) return OpenProblem{"quick_check: " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
    if (!findings.empty()) return OpenProblem{"quick_check: " + findings, true};
    return std::nullopt;
}

// Creates the schema's tables and "Primary" indexes that the file lacks, in one transaction.
std::optional<OpenProblem> ensureSchema(sqlite3* db, const DbSchema& schema) {
    std::set<std::string, DbNameLess> present;
    {
        auto stmt = Statement::prepare(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
        if (!stmt) return OpenProblem{stmt.error().message, sqlite::isDamageCode(sqlite3_errcode(db))};
        int rc = SQLITE_OK;
        while ((rc = stmt->step()) == SQLITE_ROW) present.insert(dbText(stmt->value(0)));
        if (rc != SQLITE_DONE) return OpenProblem{"read schema: " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
    }
    std::vector<std::string> statements;
    for (const TableDef& table : schema.tables) {
        if (!present.count(table.name)) statements.push_back(sqlite::createTableSql(table));
        if (!table.primaryKey.empty() && !present.count(sqlite::primaryIndexName(table)))
            statements.push_back(sqlite::createPrimaryIndexSql(table));
    }
    if (statements.empty()) return std::nullopt;
    if (int rc = sqlite::exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK)
        return OpenProblem{"begin: " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
    for (const std::string& sql : statements) {
        if (int rc = sqlite::exec(db, sql); rc != SQLITE_OK) {
            OpenProblem problem{sql + ": " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
            sqlite::exec(db, "ROLLBACK");
            return problem;
        }
    }
    if (int rc = sqlite::exec(db, "COMMIT"); rc != SQLITE_OK) {
        OpenProblem problem{"commit: " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
        sqlite::exec(db, "ROLLBACK");
        return problem;
    }
    return std::nullopt;
}

// The integrity check reads the whole file, tens of milliseconds for a full month, and every
// operation opens the file anew. A file this process has checked, or last closed itself, is
// not checked again while its size and modification time are unchanged: a change by another
// program (the set-up utility) brings the check back, and so does damage met by any statement.
struct FileMark {
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileMark&) const = default;
};

std::optional<FileMark> markOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileMark{static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
                    static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

std::mutex gVerifiedMutex;
std::map<std::string, FileMark> gVerified;

bool isVerified(const fs::path& path) {
    const auto mark = markOf(path);
    std::lock_guard lock(gVerifiedMutex);
    const auto it = gVerified.find(path.string());
    return mark && it != gVerified.end() && it->second == *mark;
}

void markVerified(const fs::path& path) {
    const auto mark = markOf(path);
    std::lock_guard lock(gVerifiedMutex);
    if (mark) {
        gVerified[path.string()] = *mark;
    } else {
        gVerified.erase(path.string());
    }
}

void forgetVerified(const fs::path& path) {
    std::lock_guard lock(gVerifiedMutex);
    gVerified.erase(path.string());
}

std::optional<OpenProblem> prepareConnection(sqlite3* db, bool check, const DbSchema& schema) {
    sqlite3_extended_result_codes(db, 1);
    // Varnok and Kelmar may touch the calibration file at the same moment; wait briefly.
    sqlite3_busy_timeout(db, 2000);
    // A rollback journal keeps each file a single, complete database (the template is copied
    // as one file); FULL makes every commit reach the disk. Reading the journal mode is also
    // the first read of the header, where a file that is no database shows itself.
    // A file with a writer of its own keeps a write-ahead log so that readers never wait
    // for it; with FULL every commit is flushed to that log before it returns, so a
    // committed batch survives a power cut as it does with the rollback journal (NORMAL
    // would keep the file sound but could lose the last commits, which the batch writer
    // has by then marked done).
    const char* journalMode = schema.writeAheadLog ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
    if (int rc = sqlite::exec(db, journalMode); rc != SQLITE_OK)
        return OpenProblem{"journal mode: " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
    if (int rc = sqlite::exec(db, "PRAGMA synchronous=FULL"); rc != SQLITE_OK)
        return OpenProblem{"synchronous: " + sqlite::lastError(db), sqlite::isDamageCode(rc)};
    if (check) {
        if (auto problem = checkIntegrity(db)) return problem;
    }
    if (int rc = sqlite::registerJetFunctions(db); rc != SQLITE_OK)
        return OpenProblem{std::string("register functions: ") + sqlite3_errstr(rc), false};
    return ensureSchema(db, schema);
}

std::string whereKey(const TableDef& table, size_t firstParameter) {
    std::string sql;
    for (size_t i = 0; i < table.primaryKey.size(); ++i) {
        if (i > 0) sql += " AND ";
        sql += sqlite::quoteName(table.primaryKey[i]) + " = ?" + std::to_string(firstParameter + i);
    }
    return sql;
}

}  // namespace

Result<Database> Database::open(const fs::path& path, const DbSchema& schema) {
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    // An empty file where a database should be is what a cut copy or a full disk leaves;
    // SQLite would take it for a fresh database and the loss would pass unnoticed. It is
    // set aside and rebuilt like any damaged file, and the operator is told.
    if (existed && fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec) {
        Error error = logged(path, "open (damaged file)", "the file is empty");
        forgetVerified(path);
        if (Status repaired = repairDatabase(path, schema); !repaired)
            diag().write("db", "repair " + path.string() + " failed: " + repaired.error().message);
        return error;
    }
    Connection connection;
    const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE);
    if (int rc = sqlite3_open_v2(path.c_str(), &connection.db, flags, nullptr); rc != SQLITE_OK) {
        // The file could not be reached at all (missing folder, permissions): nothing to repair.
        return logged(path, "open", connection.db ? sqlite::lastError(connection.db) : sqlite3_errstr(rc));
    }
    if (auto problem = prepareConnection(connection.db, existed && !isVerified(path), schema)) {
        sqlite3_close_v2(connection.release());
        forgetVerified(path);
        if (!(existed && problem->damaged)) return logged(path, "open", problem->detail);
        Error error = logged(path, "open (damaged file)", problem->detail);
        // A damaged file is repaired once; this operation still fails, the next one finds the
        // repaired file.
        if (Status repaired = repairDatabase(path, schema); !repaired)
            diag().write("db", "repair " + path.string() + " failed: " + repaired.error().message);
        return error;
    }
    markVerified(path);
    return Database(connection.release(), path, schema);
}

Database::Database(sqlite3* db, fs::path path, DbSchema schema)
    : db_(db), path_(std::move(path)), schema_(std::move(schema)) {}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      schema_(std::move(other.schema_)),
      transactionDepth_(std::exchange(other.transactionDepth_, 0)),
      damageSeen_(std::exchange(other.damageSeen_, false)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        schema_ = std::move(other.schema_);
        transactionDepth_ = std::exchange(other.transactionDepth_, 0);
        damageSeen_ = std::exchange(other.damageSeen_, false);
    }
    return *this;
}

Database::~Database() { close(); }

void Database::close() {
    if (db_ == nullptr) return;
    // A transaction left open by a caller is not committed behind its back.
    if (!sqlite3_get_autocommit(db_)) sqlite::exec(db_, "ROLLBACK");
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    if (!closed) sqlite3_close_v2(db_);
    db_ = nullptr;
    // Our own committed writes leave the file as sound as we found it.
    if (closed && !damageSeen_) {
        markVerified(path_);
    } else {
        forgetVerified(path_);
    }
}

Error Database::fail(std::string_view operation, std::string_view detail) {
    if (db_ != nullptr && sqlite::isDamageCode(sqlite3_extended_errcode(db_))) {
        // Damage met after a cheap open: the next open checks the file again and repairs it.
        damageSeen_ = true;
        forgetVerified(path_);
    }
    return logged(path_, operation, detail);
}

Result<const TableDef*> Database::tableDef(const std::string& table) {
    if (db_ == nullptr) return fail("use", "database is closed");
    const TableDef* def = schema_.table(table);
    if (def == nullptr) return fail("table " + table, "not in the schema of this file");
    return def;
}

int Database::changes() const { return db_ == nullptr ? 0 : sqlite3_changes(db_); }

Status Database::checkpoint() {
    if (db_ == nullptr || !schema_.writeAheadLog) return {};
    if (int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); rc != SQLITE_OK)
        return fail("checkpoint", sqlite::lastError(db_));
    return {};
}

Result<std::optional<DbRow>> Database::seek(const std::string& table, const std::vector<DbValue>& keyValues) {
    auto def = tableDef(table);
    if (!def) return def.error();
    auto key = coerceKey(**def, keyValues);
    if (!key) return fail("seek " + table, key.error().message);
    auto stmt = Statement::prepare(db_, "SELECT * FROM " + sqlite::quoteName(table) + " WHERE " + whereKey(**def, 1) +
                                            " LIMIT 1");
    if (!stmt) return fail("seek " + table, stmt.error().message);
    if (auto bound = stmt->bind(*key); !bound) return fail("seek " + table, bound.error().message);
    const int rc = stmt->step();
    if (rc == SQLITE_ROW) return std::optional<DbRow>(stmt->row());
    if (rc == SQLITE_DONE) return std::optional<DbRow>();
    return fail("seek " + table, sqlite::lastError(db_));
}

Status Database::add(const std::string& table, const DbRow& row) {
    auto def = tableDef(table);
    if (!def) return def.error();
    std::string names;
    std::string marks;
    std::vector<DbValue> values;
    for (const auto& [name, value] : row.cols) {
        const ColumnDef* column = (*def)->column(name);
        if (column == nullptr) return fail("add " + table, "no column " + name);
        auto coerced = coerceForColumn(value, *column);
        if (!coerced) return fail("add " + table, coerced.error().message);
        names += (names.empty() ? "" : ", ") + sqlite::quoteName(column->name);
        marks += (marks.empty() ? "?" : ", ?") + std::to_string(values.size() + 1);
        values.push_back(std::move(*coerced));
    }
    const std::string sql = names.empty()
                                ? "INSERT INTO " + sqlite::quoteName(table) + " DEFAULT VALUES"
                                : "INSERT INTO " + sqlite::quoteName(table) + " (" + names + ") VALUES (" + marks + ")";
    return execute(sql, values);
}

Status Database::update(const std::string& table, const std::vector<DbValue>& keyValues, const DbRow& changed) {
    auto def = tableDef(table);
    if (!def) return def.error();
    auto key = coerceKey(**def, keyValues);
    if (!key) return fail("update " + table, key.error().message);
    if (changed.cols.empty()) {
        auto row = seek(table, keyValues);
        if (!row) return row.error();
        return row->has_value() ? Status{} : Status{fail("update " + table, "no row with that key")};
    }
    std::string assignments;
    std::vector<DbValue> values;
    for (const auto& [name, value] : changed.cols) {
        const ColumnDef* column = (*def)->column(name);
        if (column == nullptr) return fail("update " + table, "no column " + name);
        auto coerced = coerceForColumn(value, *column);
        if (!coerced) return fail("update " + table, coerced.error().message);
        assignments += (assignments.empty() ? "" : ", ") + sqlite::quoteName(column->name) + " = ?" +
                       std::to_string(values.size() + 1);
        values.push_back(std::move(*coerced));
    }
    const size_t firstKey = values.size() + 1;
    values.insert(values.end(), key->begin(), key->end());
    Status status = execute("UPDATE " + sqlite::quoteName(table) + " SET " + assignments + " WHERE " +
                                whereKey(**def, firstKey),
                            values);
    if (status && changes() == 0) return fail("update " + table, "no row with that key");
    return status;
}

Status Database::remove(const std::string& table, const std::vector<DbValue>& keyValues) {
    auto def = tableDef(table);
    if (!def) return def.error();
    auto key = coerceKey(**def, keyValues);
    if (!key) return fail("remove " + table, key.error().message);
    Status status = execute("DELETE FROM " + sqlite::quoteName(table) + " WHERE " + whereKey(**def, 1), *key);
    if (status && changes() == 0) return fail("remove " + table, "no row with that key");
    return status;
}

Result<std::vector<DbRow>> Database::rows(const std::string& table) {
    auto def = tableDef(table);
    if (!def) return def.error();
    std::string order;
    for (const std::string& key : (*def)->primaryKey) order += (order.empty() ? "" : ", ") + sqlite::quoteName(key);
    return query("SELECT * FROM " + sqlite::quoteName(table) + " ORDER BY " + (order.empty() ? "rowid" : order));
}

Result<std::vector<DbRow>> Database::query(std::string_view sql, const std::vector<DbValue>& params) {
    if (db_ == nullptr) return fail("query", "database is closed");
    auto stmt = Statement::prepare(db_, sql);
    if (!stmt) return fail("query", stmt.error().message);
    if (auto bound = stmt->bind(params); !bound) return fail("query", bound.error().message);
    std::vector<DbRow> result;
    int rc = SQLITE_OK;
    while ((rc = stmt->step()) == SQLITE_ROW) result.push_back(stmt->row());
    if (rc != SQLITE_DONE) return fail("query \"" + std::string(sql) + "\"", sqlite::lastError(db_));
    return result;
}

Status Database::execute(std::string_view sql, const std::vector<DbValue>& params) {
    if (db_ == nullptr) return fail("execute", "database is closed");
    auto stmt = Statement::prepare(db_, sql);
    if (!stmt) return fail("execute", stmt.error().message);
    if (auto bound = stmt->bind(params); !bound) return fail("execute", bound.error().message);
    // Outside transaction() a single statement is its own transaction (autocommit).
    int rc = SQLITE_OK;
    while ((rc = stmt->step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return fail("execute \"" + std::string(sql) + "\"", sqlite::lastError(db_));
    return {};
}

Status Database::transaction(const std::function<Status(Database&)>& work) {
    if (db_ == nullptr) return fail("transaction", "database is closed");
    const bool outer = transactionDepth_ == 0;
    const std::string savepoint = "kelmar_tx" + std::to_string(transactionDepth_);
    const std::string begin = outer ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint;
    const std::string commit = outer ? "COMMIT" : "RELEASE " + savepoint;
    const std::string rollback = outer ? "ROLLBACK" : "ROLLBACK TO " + savepoint + "; RELEASE " + savepoint;
    if (sqlite::exec(db_, begin) != SQLITE_OK) return fail("begin transaction", sqlite::lastError(db_));
    ++transactionDepth_;
    Status status;
    try {
        status = work(*this);
    } catch (...) {
        --transactionDepth_;
        sqlite::exec(db_, rollback);
        throw;
    }
    --transactionDepth_;
    if (!status) {
        sqlite::exec(db_, rollback);
        diag().write("db", "transaction on " + path_.string() + " rolled back: " + status.error().message);
        return status;
    }
    if (sqlite::exec(db_, commit) != SQLITE_OK) {
        Error error = fail("commit", sqlite::lastError(db_));
        sqlite::exec(db_, rollback);
        return error;
    }
    return {};
}

}  // namespace kelmar
