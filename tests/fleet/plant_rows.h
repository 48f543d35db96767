#pragma once
// Batches stored the way the plant's writers store them (through the production store,
// in the real month files), and the check that the central database holds the same rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/format.h"
#include "pg_cluster.h"
#include "platform/database.h"
#include "platform/fleet_outbox.h"
#include "platform/read_only_database.h"
#include "records/production_store.h"

namespace kelmar::test {

/// 35 five-character fields with the given bins set ("00000" elsewhere).
inline std::string packedBins(const std::map<int, std::string>& fields) {
    std::string text;
    for (int b = 1; b <= 35; ++b) text += fields.count(b) ? fields.at(b) : "00000";
    return text;
}

/// A row as the end of batch builds it, with four bins in use.
inline DbRow plantRow(int serial, double m3, int truck, bool manual = false) {
    DbRow row;
    row.set("Sp1", manual ? 1LL : 0LL);
    row.set("PrD", std::string("12-14"));
    row.set("PTm", "08" + formatNumber(serial % 60, "00") + "30");
    row.set("BN", static_cast<long long>(serial));
    row.set("HCo", std::string(" "));
    row.set("SN", 101.0);
    row.set("Na", std::string("25-24-150"));
    row.set("M3", m3);
    row.set("CN", static_cast<double>(truck));
    row.set("SVal", packedBins({{1, "01200"}, {6, "00800"}, {11, "00350"}, {16, "00170"}, {21, "03.50"}}));
    row.set("AVal", packedBins({{1, "01212"}, {6, "00795"}, {11, "00351"}, {16, "00172"}, {21, "03.46"}}));
    row.set("MOS", std::string(" "));
    return row;
}

inline void storeBatch(const std::filesystem::path& data, const std::string& date, int serial, const DbRow& row) {
    auto db = openMonthDatabase(data, date);
    ASSERT_TRUE(db) << db.error().message;
    ASSERT_TRUE(storeBatchRow(*db, date, serial, row));
}

inline void writeSite(const std::filesystem::path& data, const std::string& conninfo, const std::string& code,
                      const std::string& extra = "") {
    std::filesystem::create_directories(data);
    std::ofstream(data / kFleetSiteFile) << "# the central database\nconninfo = " << conninfo << "\ncode = " << code
                                         << "\nname = 시험 공장 " << code << "\n" << extra;
}

/// Every row of table S in every month file of the data folder, by "yyyy-mm-dd/serial".
inline std::map<std::string, DbRow> plantRows(const std::filesystem::path& data) {
    std::map<std::string, DbRow> rows;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".Mdb" || name.rfind("MzSvD", 0) != 0 || name == kProductionTemplate) continue;
        auto db = ReadOnlyDatabase::open(entry.path());
        if (!db) {
            ADD_FAILURE() << db.error().message;
            continue;
        }
        auto read = db->query("SELECT * FROM S");
        if (!read) {
            ADD_FAILURE() << read.error().message;
            continue;
        }
        for (DbRow& row : *read) {
            const std::string wkd = row.text("WkD");
            rows[wkd.substr(0, 4) + "-" + wkd.substr(4, 2) + "-" + wkd.substr(6, 2) + "/" +
                 formatNumber(row.real("TN"), "0")] = std::move(row);
        }
    }
    return rows;
}

/// The central batches of a plant equal the data folder's rows of table S, row for row:
/// the same keys, none twice (the primary key), the same volume, truck, design, set and
/// weighed values, mixing seconds, and one material row for every bin with a set value.
inline void expectCentralMatchesPlant(const std::filesystem::path& data, const CentralDb& central,
                                      const std::string& code) {
    const std::map<std::string, DbRow> plant = plantRows(data);
    auto db = central.super();
    auto rows = db.exec(
        "SELECT work_date::text || '/' || serial, m3::text, truck, design_code, row_s->>'SVal', row_s->>'AVal', "
        "coalesce(mixing_s::text, ''), hand_entered::text, "
        "(SELECT count(*) FROM batch_materials m WHERE m.plant = b.plant AND m.work_date = b.work_date AND m.serial = b.serial) "
        "FROM batches b WHERE plant = $1 ORDER BY 1",
        {code});
    ASSERT_TRUE(rows) << rows.error().message;
    std::map<std::string, std::vector<std::string>> centralRows;
    for (std::size_t r = 0; r < rows->rows.size(); ++r) {
        std::vector<std::string> values;
        for (std::size_t c = 0; c < rows->columns.size(); ++c) values.push_back(rows->text(r, c));
        centralRows[values[0]] = values;
    }
    EXPECT_EQ(centralRows.size(), plant.size()) << "central rows of " << code << " differ in number";
    for (const auto& [key, row] : plant) {
        const auto found = centralRows.find(key);
        if (found == centralRows.end()) {
            ADD_FAILURE() << "missing centrally: " << code << " " << key;
            continue;
        }
        const std::vector<std::string>& c = found->second;
        EXPECT_NEAR(val(c[1]), row.real("M3"), 0.005) << key;
        EXPECT_EQ(val(c[2]), row.real("CN")) << key;
        EXPECT_EQ(val(c[3]), row.real("SN")) << key;
        EXPECT_EQ(c[4], row.text("SVal")) << key;
        EXPECT_EQ(c[5], row.text("AVal")) << key;
        EXPECT_EQ(c[6].empty() ? std::string() : formatNumber(val(c[6]), "0"), trimmed(row.text("HCo"))) << key;
        EXPECT_EQ(c[7], row.integer("Sp1") == 1 ? "true" : "false") << key;
        int binsSet = 0;
        const std::string sval = row.text("SVal");
        for (std::size_t f = 0; f + 5 <= sval.size(); f += 5) binsSet += val(sval.substr(f, 5)) > 0 ? 1 : 0;
        EXPECT_EQ(val(c[8]), binsSet) << key;
    }
    for (const auto& [key, values] : centralRows) EXPECT_TRUE(plant.count(key)) << "central row not at the plant: " << key;
}

}  // namespace kelmar::test
