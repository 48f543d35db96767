#include "reports/report_source.h"

#include "core/format.h"

namespace kelmar {

namespace {

constexpr int kFieldWidth = 5;

StoredBatch batchOf(const DbRow& row) {
    StoredBatch b;
    b.WkD = row.text("WkD");
    b.TN = row.real("TN");
    b.Sp1 = static_cast<int>(row.integer("Sp1"));
    b.PrD = row.text("PrD");
    b.PTm = row.text("PTm");
    b.CCt = row.text("CCt");
    b.Tp = row.text("Tp");
    b.Na = row.text("Na");
    b.MOS = row.text("MOS");
    b.LpG = row.text("LpG");
    b.LpS = row.text("LpS");
    b.BN = static_cast<int>(row.integer("BN"));
    b.SN = row.real("SN");
    b.M3 = row.real("M3");
    b.CN = row.real("CN");
    const std::string sval = row.text("SVal");
    const std::string aval = row.text("AVal");
    for (int bin = 1; bin <= kBinCount; ++bin) {
        b.set[bin] = static_cast<float>(packedValue(sval, bin, kFieldWidth));
        b.weighed[bin] = static_cast<float>(packedValue(aval, bin, kFieldWidth));
    }
    return b;
}

}  // namespace

Result<std::vector<StoredBatch>> readBatches(ReadOnlyDatabase& db, const std::string& date, BatchSpan span,
                                             BatchOrder order) {
    // A month file holds only its own month; the lower bound keeps a stray row of another
    // month out of the month's totals all the same.
    const std::string first = span == BatchSpan::Day ? date : date.substr(0, 6) + "01";
    std::string sql = "SELECT * FROM S WHERE WkD >= ? AND WkD <= ? ORDER BY ";
    switch (order) {
        case BatchOrder::ByPoint: sql += "WkD, TN"; break;
        case BatchOrder::ByDesign: sql += "SN, WkD, TN"; break;
        case BatchOrder::ByDay: sql += "WkD, TN"; break;
    }
    auto rows = db.query(sql, {DbValue{first}, DbValue{date}});
    if (!rows) return rows.error();
    std::vector<StoredBatch> batches;
    batches.reserve(rows->size());
    for (const DbRow& row : *rows) batches.push_back(batchOf(row));
    return batches;
}

}  // namespace kelmar
