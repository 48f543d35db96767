/*
 * Gives the lenient readings of a DbValue, the case-blind ordering of names, and the row, table
 * and schema lookups. Readers go through DbRow, whose accessors read a missing column as "" or 0
 * and pass present values to dbText, dbReal or dbInteger. Writers and key lookups go through
 * coerceForColumn, which turns a value into the kind its column declares, and coerceKey, which
 * applies it to each "Primary" key value in index order. NULL passes through coercion unchanged,
 * except in a key, where it is refused.
 */
#include "platform/db_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/sqlite_support.h"

namespace kelmar {

namespace {

// Only ASCII letters are folded; every other byte compares as it is.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Halves away from zero; false when the value has no whole-number form.
bool roundToInteger(double value, long long& out) {
    if (!std::isfinite(value)) return false;
    const double rounded = std::round(value);
    // The bound stays just inside the long long range (about ±9.22e18), so the cast below cannot
    // overflow; 9.3e18, for example, gives false.
    if (rounded < -9.2e18 || rounded > 9.2e18) return false;
    out = static_cast<long long>(rounded);
    return true;
}

}  // namespace

// Compares byte by byte after folding, so "SN" and "sn" are equal and neither is less. When one
// name is a prefix of the other, the shorter comes first ("S" before "SN").
bool DbNameLess::operator()(std::string_view a, std::string_view b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]);
        const char y = lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

std::string dbText(const DbValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* n = std::get_if<long long>(&value)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&value)) {
        // to_chars without a format gives the shortest text that reads back to the same double, so
        // 2.5 gives "2.5". This branch keeps -0 from showing as "-0".
        if (*d == 0.0) return "0";  // also -0
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    return "";
}

double dbReal(const DbValue& value) {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* n = std::get_if<long long>(&value)) return static_cast<double>(*n);
    if (const auto* s = std::get_if<std::string>(&value)) return sqlite::leadingNumber(*s);
    return 0.0;
}

long long dbInteger(const DbValue& value) {
    if (const auto* n = std::get_if<long long>(&value)) return *n;
    long long out = 0;
    // Reals and texts go through dbReal and are then rounded, so -2.5 gives -3. NaN, infinity or a
    // value out of range reads as 0.
    return roundToInteger(dbReal(value), out) ? out : 0;
}

bool dbIsNull(const DbValue& value) { return std::holds_alternative<std::monostate>(value); }

const DbValue* DbRow::get(std::string_view name) const {
    const auto it = cols.find(name);
    return it == cols.end() ? nullptr : &it->second;
}

bool DbRow::isNull(std::string_view name) const {
    const DbValue* value = get(name);
    return value == nullptr || dbIsNull(*value);
}

std::string DbRow::text(std::string_view name) const {
    const DbValue* value = get(name);
    return value == nullptr ? std::string() : dbText(*value);
}

double DbRow::real(std::string_view name) const {
    const DbValue* value = get(name);
    return value == nullptr ? 0.0 : dbReal(*value);
}

long long DbRow::integer(std::string_view name) const {
    const DbValue* value = get(name);
    return value == nullptr ? 0 : dbInteger(*value);
}

DbRow& DbRow::set(std::string name, DbValue value) {
    // The map treats names that differ only in case as one key, so setting "sn" replaces the value
    // of "SN" and keeps the spelling that was stored first.
    cols.insert_or_assign(std::move(name), std::move(value));
    return *this;
}

const ColumnDef* TableDef::column(std::string_view columnName) const {
    for (const ColumnDef& c : columns) {
        if (sqlite::sameName(c.name, columnName)) return &c;
    }
    return nullptr;
}

const TableDef* DbSchema::table(std::string_view tableName) const {
    for (const TableDef& t : tables) {
        if (sqlite::sameName(t.name, tableName)) return &t;
    }
    return nullptr;
}

Result<DbValue> coerceForColumn(const DbValue& value, const ColumnDef& column) {
    // NULL stays NULL for every column type; coerceKey refuses a NULL key before it gets here.
    if (dbIsNull(value)) return DbValue{};
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            return DbValue{dbText(value)};
        case ColumnType::Real:
        case ColumnType::Double: {
            // Text must pass parseNumber, so text that is not a number is an error here rather
            // than the 0 that dbReal would give.
            if (const auto* s = std::get_if<std::string>(&value)) {
                double number = 0.0;
                if (!sqlite::parseNumber(*s, number))
                    return makeError("type mismatch: \"" + *s + "\" is not a number for column " + column.name);
                return DbValue{number};
            }
            const double number = dbReal(value);
            // A long long converted to double is always finite, so only a NaN or infinite double
            // is refused.
            if (!std::isfinite(number)) return makeError("column " + column.name + " cannot hold " + dbText(value));
            return DbValue{number};
        }
        case ColumnType::Integer: {
            if (const auto* n = std::get_if<long long>(&value)) return DbValue{*n};
            double number = 0.0;
            if (const auto* s = std::get_if<std::string>(&value)) {
                if (!sqlite::parseNumber(*s, number))
                    return makeError("type mismatch: \"" + *s + "\" is not a number for column " + column.name);
            } else {
                // A NULL has already returned and a long long has already been handled, so only a
                // double is left.
                number = std::get<double>(value);
            }
            long long whole = 0;
            // Halves round away from zero, so 2.5 is stored as 3. NaN, infinity and values beyond
            // about ±9.2e18 are refused.
            if (!roundToInteger(number, whole)) return makeError("column " + column.name + " cannot hold " + dbText(value));
            return DbValue{whole};
        }
    }
    return makeError("unknown column type");
}

Result<std::vector<DbValue>> coerceKey(const TableDef& table, const std::vector<DbValue>& keyValues) {
    // Key access needs the "Primary" index, so a table without one is refused.
    if (table.primaryKey.empty()) return makeError("table " + table.name + " has no \"Primary\" index");
    if (keyValues.size() != table.primaryKey.size())
        return makeError("\"Primary\" of " + table.name + " takes " + std::to_string(table.primaryKey.size()) +
                         " key values, " + std::to_string(keyValues.size()) + " given");
    std::vector<DbValue> key;
    for (size_t i = 0; i < keyValues.size(); ++i) {
        // The key column is found without regard to case; a primaryKey entry that names no column
        // is reported here as an error.
        const ColumnDef* column = table.column(table.primaryKey[i]);
        if (column == nullptr) return makeError("key column " + table.primaryKey[i] + " is not a column of " + table.name);
        if (dbIsNull(keyValues[i])) return makeError("key column " + column->name + " cannot be NULL");
        auto coerced = coerceForColumn(keyValues[i], *column);
        if (!coerced) return coerced.error();
        // The result holds one coerced value per key column, in index order.
        key.push_back(std::move(*coerced));
    }
    return key;
}

}  // namespace kelmar
