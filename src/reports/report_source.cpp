#include "reports/report_source.h"

#include <algorithm>
#include <iterator>

#include "core/format.h"

namespace kelmar {

namespace {

constexpr int kFieldWidth = 5;

// The columns read, in this order; the sums read the first eight.
constexpr const char* kColumns[] = {"WkD", "TN",  "Sp1", "PTm", "Na",  "SN",  "M3",  "AVal", "PrD",
                                    "CCt", "Tp",  "MOS", "LpG", "LpS", "BN",  "CN",  "SVal"};
constexpr std::size_t kSumColumns = 8;

bool startsCharacter(std::size_t i, unsigned char c) { return i == 0 || (c & 0xC0) != 0x80; }

// Every field of a packed text in one pass: field n holds characters (n − 1) × width up
// to n × width, and a field that is short, missing or holds no number reads as 0, as
// each field read on its own by packedValue does.
void unpack(std::string_view text, BinValues& into) {
    std::size_t begin = 0;
    int chars = 0;
    int field = 1;
    for (std::size_t i = 0; i <= text.size() && field <= kBinCount; ++i) {
        const bool boundary = i == text.size() || startsCharacter(i, static_cast<unsigned char>(text[i]));
        if (!boundary) continue;
        if (i == text.size() || (chars > 0 && chars % kFieldWidth == 0)) {
            if (i > begin) into[field] = static_cast<float>(val(text.substr(begin, i - begin)));
            ++field;
            begin = i;
        }
        ++chars;
    }
}

StoredBatch batchOf(const std::vector<DbValue>& v, BatchFields fields) {
    StoredBatch b;
    b.WkD = dbText(v[0]);
    b.TN = dbReal(v[1]);
    b.Sp1 = static_cast<int>(dbInteger(v[2]));
    b.PTm = dbText(v[3]);
    b.Na = dbText(v[4]);
    b.SN = dbReal(v[5]);
    b.M3 = dbReal(v[6]);
    unpack(dbText(v[7]), b.weighed);
    if (fields == BatchFields::Sums) return b;
    b.PrD = dbText(v[8]);
    b.CCt = dbText(v[9]);
    b.Tp = dbText(v[10]);
    b.MOS = dbText(v[11]);
    b.LpG = dbText(v[12]);
    b.LpS = dbText(v[13]);
    b.BN = static_cast<int>(dbInteger(v[14]));
    b.CN = dbReal(v[15]);
    unpack(dbText(v[16]), b.set);
    return b;
}

}  // namespace

Result<std::vector<StoredBatch>> readBatches(ReadOnlyDatabase& db, const std::string& date, BatchSpan span,
                                             BatchOrder order, BatchFields fields) {
    // A month file holds only its own month; the lower bound keeps a stray row of another
    // month out of the month's totals all the same.
    const std::string first = span == BatchSpan::Day ? date : date.substr(0, 6) + "01";
    const std::size_t count = fields == BatchFields::Sums ? kSumColumns : std::size(kColumns);
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < count; ++c) sql += std::string(c > 0 ? ", " : "") + kColumns[c];
    // Rows come in the order of the table's key (WkD, TN), which needs no sort in SQLite;
    // the design order is made here by a stable sort on the design number, which keeps
    // (WkD, TN) within a design: the same order as "ORDER BY SN, WkD, TN" for numeric SN,
    // without SQLite's sorter copying every row of the month.
    sql += " FROM S WHERE WkD >= ? AND WkD <= ? ORDER BY WkD, TN";
    std::vector<StoredBatch> batches;
    // A month is some 10 000 rows of about a kilobyte each: counted first (on the key's
    // index) so that the rows are built in place rather than copied at every growth.
    if (auto counted = db.query("SELECT count(*) FROM S WHERE WkD >= ? AND WkD <= ?", {DbValue{first}, DbValue{date}});
        counted && !counted->empty()) {
        batches.reserve(static_cast<std::size_t>(std::max<long long>(0, counted->front().integer("count(*)"))));
    }
    Status read = db.forEachRow(sql, {DbValue{first}, DbValue{date}},
                                [&](const std::vector<DbValue>& row) { batches.push_back(batchOf(row, fields)); });
    if (!read) return read.error();
    switch (order) {
        case BatchOrder::ByPoint:
        case BatchOrder::ByDay: break;
        case BatchOrder::ByDesign:
            std::stable_sort(batches.begin(), batches.end(),
                             [](const StoredBatch& a, const StoredBatch& b) { return a.SN < b.SN; });
            break;
    }
    return batches;
}

}  // namespace kelmar
