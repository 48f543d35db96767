/*
 * Exercises the design store against the design database file in a scratch folder. saveDesign
 * writes one row per design number into table B, and mfBRead reloads plant.designTable with every
 * column as text. deleteDesign and deleteAllDesigns remove rows. The fixture points plant.DataPath
 * at the scratch folder, so every call in a test reaches the same file, and a VirtualClock
 * supplies the time stamped into each saved row. Further tests check how buildDesignQuantities
 * packs each bin's quantity into five-character fields, and how a damaged file is set aside and
 * replaced.
 */
#include "designs/design_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/format.h"
#include "platform/clock.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using test::ScratchDataFolder;
using test::tableRows;

class DesignStore : public ::testing::Test {
protected:
    // DataPath is set before any test body runs, so saveDesign, mfBRead and rows() all work on the
    // same file.
    DesignStore() { plant.DataPath = folder.path().string(); }

    // Builds a complete design with fixed values. The 175 zeros are 35 five-character fields, one
    // per bin.
    DesignFields design(double code, std::string name) {
        DesignFields d;
        d.code = code;
        d.name = std::move(name);
        d.mixSeconds = 45;
        d.waterSplit = 1;
        d.capacity = 3;
        d.seasonCode = "2";
        d.quantities = std::string(175, '0');
        return d;
    }
    // Reads table B straight from the file, without mfBRead, so the test sees exactly what was
    // stored, including rows mfBRead leaves out.
    std::vector<DbRow> rows() { return tableRows(designDatabasePath(plant), designSchema(), "B"); }

    ScratchDataFolder folder;
    VirtualClock clock{DateTime{2026, 3, 5, 14, 30, 0, 0}};
    Plant plant;
};

TEST_F(DesignStore, SavingADesignTwiceKeepsOneRowWithTheSecondValues) {
    ASSERT_TRUE(saveDesign(plant, clock.now(), design(25, "25-18.0-120")).ok());
    DesignFields second = design(25, "19-21.0-150");
    second.mixSeconds = 60;
    second.waterSplit = 0;
    second.capacity = 2.5;
    second.seasonCode = "7";
    second.quantities = std::string(170, ' ') + "  812";
    // The clock moves 65 seconds, so the stored Tm must show the second save's time rather than
    // the first's.
    clock.advance(65);
    ASSERT_TRUE(saveDesign(plant, clock.now(), second).ok());

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    const DbRow& row = stored[0];
    EXPECT_EQ(row.real("SN"), 25);
    // The one name is written to both Tp and Na.
    EXPECT_EQ(row.text("Tp"), "19-21.0-150");
    EXPECT_EQ(row.text("Na"), "19-21.0-150");
    EXPECT_EQ(row.real("MTm"), 60);
    EXPECT_EQ(row.real("Wr"), 0);
    EXPECT_EQ(row.real("Capa"), 2.5);
    // seasonCode "7" is stored as the integer Sp1. Sp2, ST3 and Dam carry the values the save
    // fills in itself.
    EXPECT_EQ(row.integer("Sp1"), 7);
    EXPECT_EQ(row.integer("Sp2"), 0);
    EXPECT_EQ(row.text("ST3"), " ");
    EXPECT_EQ(row.text("SoJa"), second.quantities);
    EXPECT_EQ(row.text("Tm"), "20260305143105");
    EXPECT_EQ(row.text("Dam"), " ");

    // mfBRead turns numbers into text without trailing zeros. A capacity of 2.5 comes back as
    // "2.5" and code 25 as "25".
    ASSERT_TRUE(mfBRead(plant).ok());
    ASSERT_EQ(plant.designTable.size(), 1u);
    const DesignRow& listed = plant.designTable[0];
    EXPECT_EQ(listed.SN, "25");
    EXPECT_EQ(listed.Sp1, "7");
    EXPECT_EQ(listed.Na, "19-21.0-150");
    EXPECT_EQ(listed.MTm, "60");
    EXPECT_EQ(listed.Wr, "0");
    EXPECT_EQ(listed.Capa, "2.5");
    EXPECT_EQ(listed.SoJa, second.quantities);
}

TEST_F(DesignStore, ListHoldsDesignsBelow10000InNumberOrder) {
    // The designs are saved out of order, to show that mfBRead sorts by number rather than by
    // insertion.
    for (double code : {9999.0, 310.0, 25.0}) ASSERT_TRUE(saveDesign(plant, clock.now(), design(code, "x")).ok());
    {
        // Another program may keep numbers of 10000 and above in the same table.
        auto db = Database::open(designDatabasePath(plant), designSchema());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->add("B", DbRow{{"SN", 12345.0}, {"Na", "foreign"}}).ok());
    }
    // A stale entry is pushed first, and it must vanish, showing that mfBRead replaces the list
    // rather than appending to it.
    plant.designTable.push_back(DesignRow{"1", "", "stale", "", "", "", ""});
    ASSERT_TRUE(mfBRead(plant).ok());
    ASSERT_EQ(plant.designTable.size(), 3u);
    EXPECT_EQ(plant.designTable[0].SN, "25");
    EXPECT_EQ(plant.designTable[1].SN, "310");
    EXPECT_EQ(plant.designTable[2].SN, "9999");
    // findDesignRow gives a 1-based position: 310 is the second entry, so the result is 2. A
    // number that is not listed, such as 12345 which mfBRead leaves out, gives 0.
    EXPECT_EQ(findDesignRow(plant, 310), 2);
    EXPECT_EQ(findDesignRow(plant, 12345), 0);
    EXPECT_EQ(rows().size(), 4u) << "12345 stays in the table";
}

TEST_F(DesignStore, DeletingDesigns) {
    for (double code : {1.0, 25.0, 26.0}) ASSERT_TRUE(saveDesign(plant, clock.now(), design(code, "x")).ok());
    {
        auto db = Database::open(designDatabasePath(plant), designSchema());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->add("B", DbRow{{"SN", 12345.0}}).ok());
    }

    ASSERT_TRUE(deleteDesign(plant, 25).ok());
    // Deleting a number that has no row still reports success.
    ASSERT_TRUE(deleteDesign(plant, 77).ok()) << "an unknown number changes nothing";
    ASSERT_TRUE(mfBRead(plant).ok());
    ASSERT_EQ(plant.designTable.size(), 2u);
    EXPECT_EQ(plant.designTable[0].SN, "1");
    EXPECT_EQ(plant.designTable[1].SN, "26");

    // Unlike mfBRead, deleteAllDesigns also removes the row numbered 12345, so table B ends up
    // empty.
    ASSERT_TRUE(deleteAllDesigns(plant).ok());
    EXPECT_TRUE(rows().empty()) << "every stored number is above 0";
    ASSERT_TRUE(mfBRead(plant).ok());
    EXPECT_TRUE(plant.designTable.empty());
}

TEST_F(DesignStore, AShortQuantitiesTextKeepsItsFieldsAndReadsZeroBeyond) {
    DesignFields short30 = design(40, "25-24.0-150");
    short30.quantities.clear();
    // Each bin b gets b*10 right-aligned in 5 characters, so bin 3 is "   30". Thirty bins make
    // 150 characters, 25 short of the full 175.
    for (int b = 1; b <= 30; ++b) short30.quantities += alignRight(std::to_string(b * 10), 5);
    ASSERT_EQ(short30.quantities.size(), 150u);
    ASSERT_TRUE(saveDesign(plant, clock.now(), short30).ok());
    ASSERT_TRUE(mfBRead(plant).ok());
    const std::string& soJa = plant.designTable.at(0).SoJa;
    EXPECT_EQ(soJa, short30.quantities);
    // Bins 31 to 35 lie past the end of the 150-character text and read as 0.
    EXPECT_EQ(packedValue(soJa, 1, 5), 10);
    EXPECT_EQ(packedValue(soJa, 30, 5), 300);
    for (int b = 31; b <= 35; ++b) EXPECT_EQ(packedValue(soJa, b, 5), 0) << b;
}

TEST_F(DesignStore, QuantitiesTextFollowsEachBinsScale) {
    // Pnt decides how many decimals each scale's quantities get: scale 1 whole kg, scale 2 one
    // decimal, scale 3 two decimals.
    plant.scales[1].Pnt = 0;
    plant.scales[2].Pnt = 1;
    plant.scales[3].Pnt = 2;
    struct Case {
        int bin;
        int scale;
        int inUse;
        float quantity;
        const char* field;
    };
    const Case cases[] = {
        {1, 1, 1, 812, "  812"},
        {2, 1, 1, 812.5f, "  813"},     // halves away from zero on a whole-kg scale
        {6, 2, 1, 356.8f, "356.8"},
        {7, 2, 1, 1234.5f, " 1235"},    // too wide for one decimal: keeps its magnitude
        {11, 3, 1, 4.25f, " 4.25"},
        {12, 3, 1, 2.675f, " 2.68"},
        {16, 1, 1, 123456, "99999"},   // the largest value the field holds
        {21, 1, 0, 55, "00000"},       // not in use
    };
    // Only the listed bins are set up. Every other bin stays out of use and encodes as "00000".
    for (const Case& c : cases) {
        plant.bins[c.bin].BnSe = c.inUse;
        plant.bins[c.bin].BnSc = c.scale;
        plant.bins[c.bin].DesignQty = c.quantity;
    }
    const std::string text = buildDesignQuantities(plant);
    // 35 fields of 5 characters each.
    ASSERT_EQ(text.size(), 175u);
    for (const Case& c : cases) EXPECT_EQ(packedField(text, c.bin, 5), c.field) << "bin " << c.bin;
    EXPECT_EQ(packedField(text, 35, 5), "00000");
    // 1234.5 on a one-decimal scale does not fit in 5 characters, so the decimal is dropped and
    // the field reads 1235. That case and the clamp of 123456 to 99999 are each written to the
    // log.
    EXPECT_EQ(packedValue(text, 7, 5), 1235);
    EXPECT_TRUE(folder.logged("bin 7 quantity 1234.5"));
    EXPECT_TRUE(folder.logged("bin 16 quantity 123456"));
}

TEST_F(DesignStore, ADamagedFileIsRepairedAndTheNextOperationWorks) {
    ASSERT_TRUE(saveDesign(plant, clock.now(), design(25, "25-18.0-120")).ok());
    ASSERT_TRUE(mfBRead(plant).ok());
    const std::filesystem::path file = designDatabasePath(plant);
    {
        // Filling the file with 4096 bytes of 'x' makes it unreadable as a database.
        std::ofstream garbage(file, std::ios::binary | std::ios::trunc);
        garbage << std::string(4096, 'x');
    }

    // After the failed read, designTable stays as it was and the damaged file is renamed aside at
    // its original size. The next save then starts a new file that holds only design 26.
    EXPECT_FALSE(mfBRead(plant).ok());
    ASSERT_EQ(plant.designTable.size(), 1u) << "a failed read keeps the table";
    bool copyKept = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // rfind with position 0 is a prefix test on the file name.
        if (entry.path().filename().string().rfind("MzBhp.Mdb.damaged-", 0) == 0) {
            copyKept = std::filesystem::file_size(entry.path()) == 4096;
        }
    }
    EXPECT_TRUE(copyKept) << "the damaged file is set aside unchanged";

    ASSERT_TRUE(saveDesign(plant, clock.now(), design(26, "25-21.0-120")).ok());
    ASSERT_TRUE(mfBRead(plant).ok());
    ASSERT_EQ(plant.designTable.size(), 1u);
    EXPECT_EQ(plant.designTable[0].SN, "26");
}

}  // namespace
}  // namespace kelmar
