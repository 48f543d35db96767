// The fleet outbox beside table S: nothing of it without the site file, and with it one
// outbox row per store, written by the store's own transaction, in the order of the stores.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "designs/design_store.h"
#include "platform/fleet_outbox.h"
#include "platform/read_only_database.h"
#include "records/production_store.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;

std::set<std::string> tablesOf(const fs::path& file) {
    auto db = ReadOnlyDatabase::open(file);
    EXPECT_TRUE(db) << file;
    if (!db) return {};
    auto rows = db->query("SELECT name FROM sqlite_master WHERE type = 'table'");
    std::set<std::string> names;
    if (rows) {
        for (const DbRow& row : *rows) names.insert(row.text("name"));
    }
    return names;
}

std::vector<std::string> columnsOfS(const fs::path& file) {
    auto db = ReadOnlyDatabase::open(file);
    std::vector<std::string> names;
    if (!db) return names;
    auto rows = db->query("SELECT name FROM pragma_table_info('S')");
    if (rows) {
        for (const DbRow& row : *rows) names.push_back(row.text("name"));
    }
    return names;
}

// A day's work of the writers: two batches, the mixing seconds of the first, the second
// stored again, mixing seconds for a serial that is not there, and a design saved.
void storeADay(const fs::path& data) {
    auto db = openMonthDatabase(data, "20261214");
    ASSERT_TRUE(db);
    DbRow row{{"Sp1", 0LL}, {"M3", 3.0}, {"CN", 12.0}, {"SVal", std::string("01200")}, {"AVal", std::string("01210")}};
    ASSERT_TRUE(storeBatchRow(*db, "20261214", 1, row));
    ASSERT_TRUE(storeBatchRow(*db, "20261214", 2, row));
    ASSERT_TRUE(storeMixingSeconds(*db, "20261214", 1, "88"));
    row.set("CN", 14.0);
    ASSERT_TRUE(storeBatchRow(*db, "20261214", 2, row));
    ASSERT_TRUE(storeMixingSeconds(*db, "20261214", 9, "60"));
    Plant plant;
    plant.DataPath = data.string();
    DesignFields design;
    design.code = 7;
    design.name = "25-21-120";
    ASSERT_TRUE(saveDesign(plant, DateTime{2026, 12, 14, 6, 0, 0}, design));
}

TEST(FleetOutbox, WithoutTheSiteFileTheFilesStayAsTheyAre) {
    test::ScratchDataFolder folder;
    storeADay(folder.path());
    EXPECT_EQ(tablesOf(folder / "Year2026/MzSvD12.Mdb"), tablesOf(folder / kProductionTemplate));
    EXPECT_EQ(tablesOf(folder / "Year2026/MzSvD12.Mdb"), (std::set<std::string>{"S"}));
    EXPECT_FALSE(tablesOf(folder / kDesignDatabase).count(kFleetOutboxTable));
}

TEST(FleetOutbox, WithTheSiteFileEveryStoreNotesItsRowInOrderAndTableSKeepsItsLayout) {
    test::ScratchDataFolder folder;
    std::ofstream(folder / kFleetSiteFile) << "code = P1\n";
    storeADay(folder.path());
    const fs::path month = folder / "Year2026/MzSvD12.Mdb";
    auto db = ReadOnlyDatabase::open(month);
    ASSERT_TRUE(db);
    auto rows = db->query("SELECT Id, WkD, TN, Kind FROM FleetOutbox ORDER BY Id");
    ASSERT_TRUE(rows);
    std::vector<std::string> noted;
    for (const DbRow& row : *rows) noted.push_back(row.text("Kind") + row.text("TN"));
    EXPECT_EQ(noted, (std::vector<std::string>{"B1", "B2", "H1", "B2"}));
    EXPECT_EQ(columnsOfS(month), columnsOfS(folder / kProductionTemplate));
    EXPECT_FALSE(tablesOf(folder / kProductionTemplate).count(kFleetOutboxTable)) << "the template stays as it was";

    auto designs = ReadOnlyDatabase::open(folder / kDesignDatabase);
    ASSERT_TRUE(designs);
    auto saved = designs->query("SELECT SN, Na, Contents FROM FleetOutbox");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(saved->front().text("Na"), "25-21-120");
    EXPECT_NE(saved->front().text("Contents").find("\"Tm\":\"20261214060000\""), std::string::npos);
}

TEST(FleetOutbox, RowsBecomeJsonWhateverBytesTheirTextsHold) {
    struct Case {
        DbRow row;
        std::string json;
    };
    const std::vector<Case> cases{
        {DbRow{{"M3", 2.5}, {"BN", 3LL}, {"HCo", DbValue{}}}, R"({"BN":3,"HCo":null,"M3":2.5})"},
        {DbRow{{"Na", std::string("a\"b\\c\n")}}, R"({"Na":"a\"b\\c\u000a"})"},
        {DbRow{{"Na", std::string("세종")}}, "{\"Na\":\"세종\"}"},
        // Code page 949 bytes that were never converted are not UTF-8: each becomes U+FFFD.
        {DbRow{{"Na", std::string("\xBC\xBC")}}, "{\"Na\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(dbRowJson(c.row), c.json);
}

}  // namespace
}  // namespace kelmar
