/*
 * Wraps SQLite for the database adapter: Statement prepares one translated statement, binds a
 * vector of DbValue to its parameters, steps it and reads columns back as DbValue or as a DbRow
 * keyed by column name, and finalizes itself when destroyed. The schema helpers build CREATE TABLE
 * and CREATE UNIQUE INDEX text from a TableDef, quoting every identifier. The remaining functions
 * report result codes and read numbers. Every text given to prepare goes through translateJetSql
 * first, so stored queries in the old spellings reach SQLite already rewritten.
 */
#include "platform/sqlite_support.h"

#include "core/format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kelmar::sqlite {

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    // The translated text, not the caller's, is what SQLite parses and what error messages quote.
    const std::string translated = translateJetSql(sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, translated.c_str(), static_cast<int>(translated.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        // sqlite3_finalize accepts a null handle, so this releases whatever prepare left in stmt.
        sqlite3_finalize(stmt);
        return makeError("prepare \"" + translated + "\": " + lastError(db));
    }
    // A text holding only blanks or comments prepares to no statement at all.
    if (stmt == nullptr) return makeError("prepare: empty statement");
    // Wrapped before the tail check so that an early return below still finalizes the handle.
    Statement statement(stmt);
    // Only blanks and semicolons may follow the first statement: "SELECT 1; SELECT 2" is refused,
    // "SELECT 1;;" is accepted.
    for (; tail != nullptr && *tail != '\0'; ++tail) {
        const char c = *tail;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';')
            return makeError("prepare \"" + translated + "\": more than one statement");
    }
    return statement;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Status Statement::bind(const std::vector<DbValue>& params) {
    // SQLite counts up to the highest parameter index, so a statement using only ?3 still needs 3
    // values in params.
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != static_cast<int>(params.size()))
        return makeError("statement takes " + std::to_string(expected) + " parameters, " +
                         std::to_string(params.size()) + " given");
    for (int i = 0; i < expected; ++i) {
        const DbValue& value = params[static_cast<size_t>(i)];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<long long>(&value)) {
            rc = sqlite3_bind_int64(stmt_, i + 1, *n);
        } else if (const auto* d = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(stmt_, i + 1, *d);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so params may go away once bind
            // returns.
            rc = sqlite3_bind_text64(stmt_, i + 1, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            // The remaining alternative (std::monostate) binds NULL.
            rc = sqlite3_bind_null(stmt_, i + 1);
        }
        if (rc != SQLITE_OK) return makeError("bind parameter " + std::to_string(i + 1) + ": " + sqlite3_errstr(rc));
    }
    return {};
}

int Statement::step() { return sqlite3_step(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

DbValue Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, column);
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // Text and blobs both come back as std::string; an empty value can give a null
            // pointer, which is read as "".
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
            const int size = sqlite3_column_bytes(stmt_, column);
            return std::string(data == nullptr ? "" : std::string(data, static_cast<size_t>(size)));
        }
        default:
            return std::monostate{};
    }
}

DbRow Statement::row() const {
    DbRow row;
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        // When two result columns share a name, insert_or_assign keeps the later value; a column
        // without a name is keyed by its index, e.g. "2".
        row.cols.insert_or_assign(name == nullptr ? std::to_string(i) : std::string(name), value(i));
    }
    return row;
}

// Equal when neither orders before the other under DbNameLess.
bool sameName(std::string_view a, std::string_view b) { return !DbNameLess{}(a, b) && !DbNameLess{}(b, a); }

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubling is SQL's escape inside a quoted identifier: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string declaredType(ColumnType type) {
    // The declared names keep each column's kind readable in the file while giving SQLite the
    // right affinity; a packed text such as "01234" must never be turned into a number, so
    // long text is "LONGTEXT" (text affinity), not "MEMO" (which SQLite would treat as numeric).
    switch (type) {
        case ColumnType::Integer: return "INTEGER";
        case ColumnType::Real: return "REAL";
        case ColumnType::Double: return "DOUBLE";
        case ColumnType::Text: return "TEXT";
        case ColumnType::Memo: return "LONGTEXT";
    }
    return "TEXT";
}

std::string createTableSql(const TableDef& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quoteName(table.name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& column = table.columns[i];
        if (i > 0) sql += ", ";
        sql += quoteName(column.name) + " " + declaredType(column.type);
        // Primary-key columns only get NOT NULL here; their uniqueness comes from the separate
        // index that createPrimaryIndexSql builds.
        for (const std::string& key : table.primaryKey) {
            if (sameName(key, column.name)) {
                sql += " NOT NULL";
                break;
            }
        }
    }
    sql += ")";
    return sql;
}

std::string primaryIndexName(const TableDef& table) { return table.name + "_Primary"; }

std::string createPrimaryIndexSql(const TableDef& table) {
    std::string sql = "CREATE UNIQUE INDEX IF NOT EXISTS " + quoteName(primaryIndexName(table)) + " ON " +
                      quoteName(table.name) + " (";
    for (size_t i = 0; i < table.primaryKey.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += quoteName(table.primaryKey[i]);
    }
    sql += ")";
    return sql;
}

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

std::string lastError(sqlite3* db) {
    return std::string(sqlite3_errmsg(db)) + " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

bool isDamageCode(int code) {
    // An extended code keeps its primary code in the low byte, so SQLITE_CORRUPT_VTAB still counts
    // as damage.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

double leadingNumber(std::string_view text) { return val(text); }

bool parseNumber(std::string_view text, double& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts a leading '-' but not '+', so one '+' is dropped first: " +12 "
    // reads as 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed and the value must be finite: "12abc", "1e999" and "nan" all
    // give false.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace kelmar::sqlite
