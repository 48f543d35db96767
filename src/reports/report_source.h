#pragma once
// Reading the stored batches back for the reports. Every value comes through the
// lenient reader: a field of a packed text that holds letters, is short or is NULL
// reads as 0 in that field and the row is kept, so one damaged field never costs a
// batch in a total.
#include <string>
#include <vector>

#include "core/plant.h"
#include "core/result.h"
#include "platform/read_only_database.h"

namespace kelmar {

/// One row of table S as the reports use it.
struct StoredBatch {
    std::string WkD;
    double TN = 0;
    int Sp1 = 0;  // 1: a hand-entered delivery
    std::string PrD, PTm, CCt, Tp, Na, MOS, LpG, LpS;
    int BN = 0;
    double SN = 0;
    double M3 = 0;
    double CN = 0;
    BinValues set{};      // fields of SVal, by bin
    BinValues weighed{};  // fields of AVal, by bin
};

enum class BatchOrder { ByPoint, ByDesign, ByDay };
enum class BatchSpan { Day, MonthToDate };
/// What of each row is read: every column (the batch list reprints the rows), or only
/// what the totals, the grouped lists and the chart sum (a month of rows reads several
/// times faster: no set values, no texts that are only printed).
enum class BatchFields { Full, Sums };

/// The batches of the date (or of its month up to and including it) in the given
/// order; ties keep point order. Used by every report kind that reads table S.
/// With BatchFields::Sums only WkD, TN, Sp1, PTm, Na, SN, M3 and the weighed values are filled.
Result<std::vector<StoredBatch>> readBatches(ReadOnlyDatabase& db, const std::string& date, BatchSpan span,
                                             BatchOrder order, BatchFields fields = BatchFields::Full);

}  // namespace kelmar
