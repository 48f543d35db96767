#pragma once
// Conversions of values written into typed columns. Not for use outside src/platform.
#include <vector>

#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

/// Used by add/update: the value as the column stores it. Numbers written into text columns
/// become their text; texts written into numeric columns must be numbers ("12.5", " 3 "),
/// anything else is refused as a type mismatch rather than stored as text; integer columns
/// round reals, halves away from zero.
Result<DbValue> coerceForColumn(const DbValue& value, const ColumnDef& column);

/// Used by seek/update/remove: one value per "Primary" key column, coerced to the columns' types.
Result<std::vector<DbValue>> coerceKey(const TableDef& table, const std::vector<DbValue>& keyValues);

}  // namespace kelmar
