/*
 * Tests the monthly production store. prepareWorkDateStore creates the data folders and copies the
 * template into a month file under a year folder; saveBatchRecord and saveManualRecord write a
 * batch as a row of table S; packBinValues packs per-bin kilograms into 175-character fields;
 * wkNugeRead restores the day counters from stored rows. Every test runs in its own scratch data
 * folder with work date 20261212, three scales showing 0, 1 and 2 decimals, and bins 1, 6, 11 and
 * 16 in use. finishBatch advances DaySerial, BatchNo and DayVolume before filling finished[1], and
 * the stored TN and BN come from those counters.
 */
#include "records/production_store.h"

#include <gtest/gtest.h>

#include "core/format.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using test::ScratchDataFolder;
using test::tableRows;

class ProductionStore : public ::testing::Test {
protected:
    ProductionStore() {
        plant.DataPath = folder.path().string();
        plant.WorkDate = "20261212";
        // Bins 1 and 16 go on the whole-kg scale 1, bin 6 on scale 2 with one decimal, and bin 11
        // on scale 3 with two. Bin 2 has no BnSe, so it counts as not in use.
        plant.scales[1].Pnt = 0;
        plant.scales[2].Pnt = 1;
        plant.scales[3].Pnt = 2;
        for (int bin : {1, 6, 11, 16}) plant.bins[bin].BnSe = 1;
        plant.bins[1].BnSc = 1;
        plant.bins[6].BnSc = 2;
        plant.bins[11].BnSc = 3;
        plant.bins[16].BnSc = 1;
    }

    // The finished batch as the end of batch hands it over, counters already advanced.
    void finishBatch(float m3, float gravelKg) {
        plant.DaySerial += 1;
        plant.BatchNo = static_cast<int>(plant.DaySerial);
        plant.DayVolume += m3;
        BatchRecord& r = plant.finished[1];
        r = BatchRecord{};
        r.PrD = "12-12";
        r.PTm = "081502";
        r.CCt = "13";
        r.SN = 25;
        r.Na = "25-18.0-120";
        r.M3 = m3;
        r.CN = 1234;
        r.MOS = "moist";
        r.LpG = "lumpG";
        r.LpS = "lumpS";
        r.SetKg[1] = gravelKg;
        // The weighed value is always the set value plus 2, so set 1234 gives 1236 stored in AVal.
        r.ActKg[1] = gravelKg + 2;
        r.SetKg[6] = 356.8f;
        r.ActKg[6] = 357.1f;
        r.SetKg[11] = 4.25f;
        r.ActKg[11] = 4.3f;
    }

    // The date is assumed valid here. An invalid date is tested directly against
    // monthDatabasePath.
    fs::path month(const std::string& date) { return *monthDatabasePath(plant, date); }
    std::vector<DbRow> rows(const std::string& date) { return tableRows(month(date), productionSchema(), "S"); }

    ScratchDataFolder folder;
    Plant plant;
};

TEST_F(ProductionStore, PreparingTheWorkingDateMakesFoldersAndTheMonthFromTheTemplate) {
    {
        // The installed template, marked so that a copy can be told from a new file.
        auto db = Database::open(productionTemplatePath(plant), productionSchema());
        ASSERT_TRUE(db.ok());
        // The template gets a marker row, so a month file copied from it starts with one row and a
        // newly created one starts empty.
        ASSERT_TRUE(db->add("S", DbRow{{"WkD", "00000000"}, {"TN", 0.0}}).ok());
    }
    ASSERT_TRUE(prepareWorkDateStore(plant, "20261212").ok());
    EXPECT_TRUE(fs::is_directory(folder / "Data"));
    EXPECT_TRUE(fs::is_directory(folder / "Data/Data2026"));
    EXPECT_TRUE(fs::is_directory(folder / "Year2026"));
    // Date 20261212 maps to Year2026/MzSvD12.Mdb, and its logs go to Data/Data2026.
    ASSERT_TRUE(fs::exists(folder / "Year2026/MzSvD12.Mdb"));
    EXPECT_EQ(rows("20261212").size(), 1u) << "the month is a copy of the template";
    EXPECT_EQ(logFolderPath(plant, "20261212").value(), folder / "Data/Data2026");

    // Existing folders and files are left as they are.
    finishBatch(2, 1200);
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    ASSERT_TRUE(prepareWorkDateStore(plant, "20261212").ok());
    // The second prepare keeps the month file, with the marker row plus the saved batch.
    EXPECT_EQ(rows("20261212").size(), 2u);
    EXPECT_EQ(tableRows(productionTemplatePath(plant), productionSchema(), "S").size(), 1u)
        << "the template is never written";

    // A date with path separators, or one only six digits long, is refused.
    EXPECT_FALSE(prepareWorkDateStore(plant, "2026/../..").ok());
    EXPECT_FALSE(monthDatabasePath(plant, "202612").ok());
}

TEST_F(ProductionStore, AMissingTemplateIsCreatedSoNoBatchIsLost) {
    ASSERT_FALSE(fs::exists(productionTemplatePath(plant)));
    ASSERT_TRUE(prepareWorkDateStore(plant, plant.WorkDate).ok());
    EXPECT_TRUE(fs::exists(productionTemplatePath(plant)));
    // The template is created rather than the batch dropped, and the log records that it was
    // missing.
    EXPECT_TRUE(folder.logged("was missing"));
    finishBatch(2, 1200);
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    EXPECT_EQ(rows(plant.WorkDate).size(), 1u);
    // The newly made template stays empty, so the month file holds only the saved batch.
    EXPECT_TRUE(tableRows(productionTemplatePath(plant), productionSchema(), "S").empty());
}

TEST_F(ProductionStore, AnAutomaticBatchRowHoldsEveryColumn) {
    finishBatch(2.3f, 1234);
    plant.finished[1].SetKg[2] = 55;    // bin 2 is not in use
    plant.finished[1].SetKg[16] = -5;   // a negative set value clears its weighed value too
    plant.finished[1].ActKg[16] = 3;
    ASSERT_TRUE(saveBatchRecord(plant).ok());

    const auto stored = rows("20261212");
    ASSERT_EQ(stored.size(), 1u);
    const DbRow& row = stored[0];
    EXPECT_EQ(row.text("WkD"), "20261212");
    EXPECT_EQ(row.real("TN"), 1);
    for (const char* blank : {"ST1", "ST2", "ST3", "SOr", "CID", "HCo", "GsC", "CwC", "AdC1", "AdC2", "EVal",
                              "ZVal", "Dam"}) {
        EXPECT_EQ(row.text(blank), " ") << blank;
    }
    for (const char* zero : {"Sp1", "Sp2", "Sp3"}) EXPECT_EQ(row.integer(zero), 0) << zero;
    EXPECT_EQ(row.text("PrD"), "12-12");
    EXPECT_EQ(row.text("PTm"), "081502");
    // Tm holds PTm five times over, 30 characters.
    EXPECT_EQ(row.text("Tm"), "081502081502081502081502081502");
    EXPECT_EQ(row.integer("BN"), 1);
    EXPECT_EQ(row.text("CCt"), "13");
    EXPECT_EQ(row.real("SN"), 25);
    EXPECT_EQ(row.text("Tp"), "25-18.0-120");
    EXPECT_EQ(row.text("Na"), "25-18.0-120");
    EXPECT_EQ(row.real("M3"), 2.3);
    EXPECT_EQ(row.real("CN"), 1234);
    EXPECT_EQ(row.text("MOS"), "moist");
    EXPECT_EQ(row.text("LpG"), "lumpG");
    EXPECT_EQ(row.text("LpS"), "lumpS");

    const std::string sVal = row.text("SVal");
    const std::string aVal = row.text("AVal");
    // Both packed texts are 175 characters, 35 fields of five places, addressed by bin number.
    ASSERT_EQ(sVal.size(), 175u);
    ASSERT_EQ(aVal.size(), 175u);
    EXPECT_EQ(packedField(sVal, 1, 5), "01234");
    EXPECT_EQ(packedField(aVal, 1, 5), "01236");
    EXPECT_EQ(packedField(sVal, 2, 5), "00000");
    EXPECT_EQ(packedField(sVal, 6, 5), "356.8");
    EXPECT_EQ(packedField(aVal, 6, 5), "357.1");
    // The two-decimal scale pads 4.25 to five places as "04.25", and 4.3 becomes "04.30".
    EXPECT_EQ(packedField(sVal, 11, 5), "04.25");
    EXPECT_EQ(packedField(aVal, 11, 5), "04.30");
    EXPECT_EQ(packedField(sVal, 16, 5), "00000");
    EXPECT_EQ(packedField(aVal, 16, 5), "00000");
    // The negative set value clears the weighed value in the stored row and in the record itself.
    EXPECT_EQ(plant.finished[1].ActKg[16], 0) << "the record itself is cleared";
    // The packed set text is kept on the record as well.
    EXPECT_EQ(plant.finished[1].SVal, sVal);
}

TEST_F(ProductionStore, PackedValuesNeverLoseTheirMagnitude) {
    struct Case {
        int bin;
        float value;
        const char* field;
        bool logged;
    };
    const Case cases[] = {
        {1, 1234, "01234", false},   {1, 0, "00000", false},     {1, 123456, "99999", true},
        {6, 356.8f, "356.8", false}, {6, 1234.5f, "01235", true}, {6, 1000, "01000", true},
        {6, 99999.6f, "99999", true}, {11, 4.25f, "04.25", false}, {11, 123.456f, "123.5", true},
        {2, 77, "00000", false},
    };
    for (const Case& c : cases) {
        BinValues values{};
        values[c.bin] = c.value;
        // Clearing the log lets each case's check see only its own packing call.
        folder.clearLog();
        const std::string text = packBinValues(plant, values);
        ASSERT_EQ(text.size(), 175u);
        EXPECT_EQ(packedField(text, c.bin, 5), c.field) << c.value;
        EXPECT_EQ(folder.logged("bin " + std::to_string(c.bin) + " value"), c.logged) << c.value;
    }
}

TEST_F(ProductionStore, ASecondWriteWithTheSameSerialReplacesTheRow) {
    finishBatch(2, 1200);
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    // With the serial reset, finishBatch produces TN 1 again, and the save overwrites the first
    // row instead of adding a second.
    plant.DaySerial = 0;  // set back, as after a change of the counters
    finishBatch(1.5f, 900);
    plant.finished[1].Na = "19-21.0-150";
    ASSERT_TRUE(saveBatchRecord(plant).ok());

    const auto stored = rows("20261212");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text("Na"), "19-21.0-150");
    EXPECT_EQ(stored[0].real("M3"), 1.5);
    EXPECT_EQ(packedField(stored[0].text("SVal"), 1, 5), "00900");
}

TEST_F(ProductionStore, AHandEnteredRowIsMarkedAndCarriesItsCopies) {
    BatchRecord record;
    record.PrD = " 3-05";
    record.PTm = "101500";
    record.CCt = "23";
    record.SN = 31;
    record.Na = "25-24.0-150";
    record.M3 = 3;
    record.CN = 77;
    record.MOS = "ignored";
    record.MOS2 = "m-copy";
    record.LpG2 = "g-copy";
    record.LpS2 = "s-copy";
    record.SetKg[1] = 999;  // the hand entry stores its copies, not these
    record.SetKgB[1] = 1500;
    record.AuxKg[1] = 1497;
    record.SetKgB[6] = -1;
    record.AuxKg[6] = 12;
    plant.DaySerial = 4;
    plant.BatchNo = 4;
    // 94.6 is stored in HCo rounded to "95".
    ASSERT_TRUE(saveManualRecord(plant, record, 94.6).ok());

    const auto stored = rows("20261212");
    ASSERT_EQ(stored.size(), 1u);
    const DbRow& row = stored[0];
    // TN takes DaySerial as it stands, and Sp1 = 1 marks the row as hand-entered.
    EXPECT_EQ(row.real("TN"), 4);
    EXPECT_EQ(row.integer("Sp1"), 1);
    EXPECT_EQ(row.text("PrD"), " 3-05");
    EXPECT_EQ(row.text("HCo"), "95");
    EXPECT_EQ(packedField(row.text("SVal"), 1, 5), "01500");
    EXPECT_EQ(packedField(row.text("AVal"), 1, 5), "01497");
    // A negative SetKgB clears bin 6. On the one-decimal scale the cleared field reads "000.0".
    EXPECT_EQ(packedField(row.text("SVal"), 6, 5), "000.0") << "cleared, in the pattern of one decimal";
    EXPECT_EQ(packedField(row.text("AVal"), 6, 5), "000.0");
    EXPECT_EQ(row.text("EVal"), row.text("SVal"));
    EXPECT_EQ(row.text("ZVal"), row.text("AVal"));
    // The stored MOS, LpG and LpS come from the record's copies MOS2, LpG2 and LpS2, not from MOS.
    EXPECT_EQ(row.text("MOS"), "m-copy");
    EXPECT_EQ(row.text("LpG"), "g-copy");
    EXPECT_EQ(row.text("LpS"), "s-copy");
}

TEST_F(ProductionStore, DayTotalsContinueFromTheHighestSerialOfTheDate) {
    {
        ASSERT_TRUE(ensureMonthDatabase(plant, "20261212").ok());
        auto db = Database::open(month("20261212"), productionSchema());
        ASSERT_TRUE(db.ok());
        // Three rows for 20261212 have TN 3, 1 and 12. The row for 20261211 must not count.
        const struct { const char* date; double tn; double m3; long long bn; } seeded[] = {
            {"20261212", 3, 2.5, 3}, {"20261212", 1, 3, 1}, {"20261212", 12, 1.25, 7},
            {"20261211", 40, 6, 40},
        };
        for (const auto& s : seeded) {
            ASSERT_TRUE(db->add("S", DbRow{{"WkD", s.date}, {"TN", s.tn}, {"M3", s.m3}, {"BN", s.bn}}).ok());
        }
    }
    plant.PrintLineCount = 17;
    ASSERT_TRUE(wkNugeRead(plant).ok());
    // DaySerial is the highest TN of the date, 12. BatchNo 7 is both that row's BN and the largest
    // BN seeded.
    EXPECT_EQ(plant.DaySerial, 12);
    EXPECT_EQ(plant.BatchNo, 7);
    // 2.5 + 3 + 1.25 gives 6.75. The row from another date is left out.
    EXPECT_DOUBLE_EQ(plant.DayVolume, 6.75);
    EXPECT_EQ(plant.PrintLineCount, 17) << "a day with production keeps its page";

    finishBatch(2, 1000);
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    // The next batch continues from the restored serial as TN 13.
    EXPECT_EQ(rows("20261212").back().real("TN"), 13);

    plant.WorkDate = "20261213";
    // 20261213 has no rows, so every counter and the page count start from zero.
    ASSERT_TRUE(wkNugeRead(plant).ok());
    EXPECT_EQ(plant.DaySerial, 0);
    EXPECT_EQ(plant.BatchNo, 0);
    EXPECT_EQ(plant.DayVolume, 0);
    EXPECT_EQ(plant.PrintLineCount, 0) << "the first print of a new day starts with the heading";
}

TEST_F(ProductionStore, FirstBatchOfANewMonthAndYearMakesItsFolderAndDatabase) {
    ASSERT_TRUE(prepareWorkDateStore(plant, plant.WorkDate).ok());
    const struct { const char* date; const char* file; } months[] = {
        {"20261130", "Year2026/MzSvD11.Mdb"},
        {"20261201", "Year2026/MzSvD12.Mdb"},
        {"20270101", "Year2027/MzSvD01.Mdb"},
    };
    for (const auto& m : months) {
        plant.WorkDate = m.date;
        // DaySerial is reset for each new date, so every month file receives a single row with TN
        // 1.
        plant.DaySerial = 0;
        finishBatch(2, 1100);
        ASSERT_TRUE(saveBatchRecord(plant).ok()) << m.date;
        ASSERT_TRUE(fs::exists(folder / m.file)) << m.file;
        const auto stored = tableRows(folder / m.file, productionSchema(), "S");
        ASSERT_EQ(stored.size(), 1u) << m.file;
        EXPECT_EQ(stored[0].text("WkD"), m.date);
    }
    // The January date created a new year folder.
    EXPECT_TRUE(fs::is_directory(folder / "Year2027"));
}

}  // namespace
}  // namespace kelmar
