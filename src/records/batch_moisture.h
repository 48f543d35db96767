#pragma once
// The moisture each stored batch was planned with. The row of table S keeps the typed
// moisture text (MOS) as it always has, and peers read S and its template as they are;
// what planning really applied per aggregate bin (a probe's measured value, its last
// good value while it is faulty, or the typed one) goes into the side table
// "BatchMoisture" of the month database, written in the transaction that stores the
// S row:
//
//   BatchMoisture (WkD TEXT, TN REAL, Bin INTEGER, Pct REAL, Source TEXT)
//   key (WkD, TN, Bin); Bin 1..10 = G1..G5, S1..S5; Source "measured", "typed", "fallback"
//
// On its way through the write-ahead file the batch's moisture travels inside the
// batch's row as the extra column "BatchMoisture" (packed "6:5.80:M;1:1.00:T"), which
// the store takes out again before it writes S.
#include <string>
#include <string_view>
#include <vector>

#include "core/plant.h"
#include "core/result.h"
#include "platform/database.h"

namespace kelmar {

inline constexpr const char* kBatchMoistureTable = "BatchMoisture";
/// The extra column of a batch row that carries its moisture to the store.
inline constexpr const char* kBatchMoistureColumn = "BatchMoisture";

/// One stored value.
struct StoredMoisture {
    int bin = 0;  // 1..10
    double percent = 0;
    MoistureSource source = MoistureSource::Typed;
};

/// The packed moisture of a record: the bins that take part in the correction
/// (G1..G`GradingGravelCount`, S1..S`GradingSandCount`) and have a set point in `set`.
std::string packBatchMoisture(const Plant& plant, const BatchRecord& record, const BinValues& set);
/// Unpacks it; malformed parts are skipped.
std::vector<StoredMoisture> unpackBatchMoisture(std::string_view packed);

/// Within the caller's transaction: replaces the rows of (date, serial) by `packed`'s
/// values, making the table when it is missing.
Status storeBatchMoisture(Database& db, std::string_view date, double serial, std::string_view packed);

/// The stored values of (date, serial), by bin; empty when the table or the rows are missing.
Result<std::vector<StoredMoisture>> readBatchMoisture(Database& db, std::string_view date, double serial);

/// "measured", "typed", "fallback".
const char* moistureSourceName(MoistureSource source);

}  // namespace kelmar
