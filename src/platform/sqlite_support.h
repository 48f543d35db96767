#pragma once
// Pieces shared by the database adapter, its repair and its SQL functions. Not for use
// outside src/platform: callers go through database.h.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "platform/database.h"

namespace kelmar::sqlite {

/// A prepared statement that finalizes itself.
class Statement {
public:
    /// Used by every statement runner: prepares exactly one statement (after translateJetSql);
    /// a second statement in the text is refused so that a text can never smuggle one in.
    static Result<Statement> prepare(sqlite3* db, std::string_view sql);

    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    /// Binds params to ?1..?n; the count must match the statement's parameters.
    Status bind(const std::vector<DbValue>& params);
    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    DbValue value(int column) const;
    DbRow row() const;
    int columnCount() const;
    sqlite3_stmt* get() const { return stmt_; }

private:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
};

/// Column and table names compare without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);
/// "name" with embedded quotes doubled, for identifiers taken from a schema.
std::string quoteName(std::string_view name);
std::string declaredType(ColumnType type);
std::string createTableSql(const TableDef& table);
/// Index names are global in a SQLite file, so each table's "Primary" index is named after it.
std::string primaryIndexName(const TableDef& table);
std::string createPrimaryIndexSql(const TableDef& table);

/// Runs a statement without parameters or results (pragmas, BEGIN/COMMIT); returns the code.
int exec(sqlite3* db, const std::string& sql);
/// The connection's last error text with its extended code.
std::string lastError(sqlite3* db);
/// True for the result codes that mean the file's contents are damaged.
bool isDamageCode(int code);

/// The lenient number reader (kelmar::val): leading blanks skipped, a leading decimal number, 0 when none.
double leadingNumber(std::string_view text);
/// Strict reading of a whole text as a number (surrounding blanks allowed), for writes into
/// numeric columns: false when the text is not a number.
bool parseNumber(std::string_view text, double& out);

/// Registers Val, Mid, Left, Right, Len and Int on a connection.
int registerJetFunctions(sqlite3* db);

}  // namespace kelmar::sqlite
