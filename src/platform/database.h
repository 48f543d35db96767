#pragma once
// The plant's database files ("MzScBn.Mdb", "MzSvD03.Mdb", ...) are SQLite files that keep
// their old names. Every database operation opens the file, works on one table or query and
// closes it again, so a Database is a short-lived, move-only handle:
//
//   auto db = Database::open(path, schema);
//   if (!db) return db.error();            // a damaged file has been repaired for the next call
//   auto row = db->seek("S", {workDate, daySerial});
//
// Writes are transactions (each statement on its own, or several through transaction()),
// the files use a rollback journal with synchronous=FULL, values are always bound, and every
// failure is recorded in the diagnostic log before it is returned.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"

struct sqlite3;

namespace kelmar {

/// NULL, integer, real, text: the four kinds of value a column holds.
using DbValue = std::variant<std::monostate, long long, double, std::string>;

/// Column names are matched without regard to ASCII case, as the old engine did.
struct DbNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

/// Lenient views of a value: text of a number is its shortest decimal form, a number read
/// from text takes the text's leading decimal number (0 when none), NULL reads as "" or 0.
std::string dbText(const DbValue& value);
double dbReal(const DbValue& value);
/// Whole number: reals and texts are rounded, halves away from zero.
long long dbInteger(const DbValue& value);
bool dbIsNull(const DbValue& value);

/// One row of a table or query result, by column name.
struct DbRow {
    std::map<std::string, DbValue, DbNameLess> cols;

    DbRow() = default;
    DbRow(std::initializer_list<std::pair<const std::string, DbValue>> init) : cols(init) {}

    /// Used by every reader: the column's value, nullptr when the row has no such column.
    const DbValue* get(std::string_view name) const;
    bool has(std::string_view name) const { return get(name) != nullptr; }
    /// Used by readers of optional columns: true when the column is missing or NULL.
    bool isNull(std::string_view name) const;
    /// Lenient readers (see dbText/dbReal/dbInteger); a missing column reads as "" or 0.
    std::string text(std::string_view name) const;
    double real(std::string_view name) const;
    long long integer(std::string_view name) const;
    /// Used by writers building a row for add() or update().
    DbRow& set(std::string name, DbValue value);
};

/// Integer: whole numbers (the old 16-bit integer columns). Real and Double: single and double
/// reals, both stored as SQLite reals. Text and Memo: text (short and long).
enum class ColumnType { Integer, Real, Double, Text, Memo };

struct ColumnDef {
    std::string name;
    ColumnType type;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    /// Columns of the unique index "Primary" (1..3 columns; none for a table without one).
    /// Key columns refuse NULL, as a primary index does.
    std::vector<std::string> primaryKey;

    const ColumnDef* column(std::string_view columnName) const;
};

/// The tables one database file holds, as the program expects them.
struct DbSchema {
    std::vector<TableDef> tables;
    /// Files written by a writer of their own while others read them (the production months)
    /// keep a write-ahead log beside them: readers go on reading while a batch is committed.
    /// Every other file keeps a rollback journal and stays one self-contained file.
    bool writeAheadLog = false;

    const TableDef* table(std::string_view tableName) const;
};

class Database {
public:
    /// Used by every loader and writer at the start of its operation. Opens the file at path,
    /// creating it (with the schema's tables and "Primary" indexes) when it is missing; tables
    /// of the schema missing from an existing file are created too. When an existing file is
    /// not a database or fails the quick integrity check, the file is repaired once
    /// (repairDatabase) and the error of this attempt is returned: the failed operation is not
    /// retried, the next open works on the repaired file. A file that is only busy or not
    /// readable is never repaired. The check is skipped for a file this process checked or
    /// closed itself and that has not changed since; damage met by a statement brings it back.
    static Result<Database> open(const std::filesystem::path& path, const DbSchema& schema);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    /// Used by loaders and writers: the row whose "Primary" key equals keyValues (one value per
    /// key column, in index order), or nullopt when there is none.
    Result<std::optional<DbRow>> seek(const std::string& table, const std::vector<DbValue>& keyValues);
    /// Used by writers: adds a row. Columns the row does not name stay NULL. A duplicate
    /// "Primary" key fails and leaves the table unchanged.
    Status add(const std::string& table, const DbRow& row);
    /// Used by writers (edit and update of a found row): sets the columns named in changed on the
    /// row with the given key. Fails when there is no such row.
    Status update(const std::string& table, const std::vector<DbValue>& keyValues, const DbRow& changed);
    /// Used by deleting editors: removes the row with the given key. Fails when there is no such row.
    Status remove(const std::string& table, const std::vector<DbValue>& keyValues);
    /// Used by loaders that walk a whole table: every row, in "Primary" order when it has one.
    Result<std::vector<DbRow>> rows(const std::string& table);
    /// Used by readers and reports: runs one SELECT with bound parameters (old-engine spellings
    /// such as Val(), Mid() and [brackets] work).
    Result<std::vector<DbRow>> query(std::string_view sql, const std::vector<DbValue>& params = {});
    /// Used by writers: runs one statement with bound parameters ("DELETE * FROM S WHERE SN = ?").
    Status execute(std::string_view sql, const std::vector<DbValue>& params = {});
    /// Used by writers that change several rows: runs work inside one transaction; when work
    /// returns an error (or throws) every change it made is rolled back. Nests.
    Status transaction(const std::function<Status(Database&)>& work);
    /// Rows changed by the last add/update/remove/execute.
    int changes() const;
    /// Used by the batch writer when it falls idle: copies the write-ahead log into the
    /// database file and empties it. Nothing for a file with a rollback journal.
    Status checkpoint();

    const std::filesystem::path& path() const { return path_; }

private:
    Database(sqlite3* db, std::filesystem::path path, DbSchema schema);
    Result<const TableDef*> tableDef(const std::string& table);
    Error fail(std::string_view operation, std::string_view detail);
    void close();

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    DbSchema schema_;
    int transactionDepth_ = 0;
    bool damageSeen_ = false;
};

/// Used by Database::open on a damaged (or empty) file, and available to maintenance code. Copies the
/// file aside unchanged to "<name>.damaged-<yyyymmddhhmmss>" (never overwriting an earlier
/// copy), salvages every readable row of the file's tables (the schema's tables with the
/// schema's layout, any other table with its own) into a fresh file in the same folder, and
/// renames that into place. Nothing is deleted. A repaired file is posted as a notice for
/// the operator (platform/notices.h).
Status repairDatabase(const std::filesystem::path& path, const DbSchema& schema);

/// Used by the statements and by tests: the one place where old-engine SQL spellings are
/// turned into SQLite ones ("DELETE * FROM" becomes "DELETE FROM"); text inside quotes and
/// brackets is left alone.
std::string translateJetSql(std::string_view sql);

}  // namespace kelmar
