// Each stored batch keeps the moisture it was planned with in the side table
// "BatchMoisture", written with its S row; S itself is stored as it always was.
#include "records/batch_moisture.h"

#include <gtest/gtest.h>

#include "records/batch_journal.h"
#include "records/production_store.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using test::ScratchDataFolder;

class BatchMoistureStore : public ::testing::Test {
protected:
    // The scratch folder and work date 20261213 send both the saves and the reads to that month's
    // database.
    BatchMoistureStore() {
        plant.DataPath = folder.path().string();
        plant.WorkDate = "20261213";
        for (int bin : {1, 2, 6, 7, 11, 16}) {
            plant.bins[bin].BnSe = 1;
            plant.bins[bin].BnSc = 1;
        }
    }

    // The finished batch: G1 typed 1 %, S1 measured 5.83 %, S2 the last good value of
    // a faulty probe; G2 has no set point this batch.
    void finishBatch() {
        // The serial is advanced first, so the first call stores serial 1 and the second serial 2.
        plant.DaySerial += 1;
        plant.BatchNo = static_cast<int>(plant.DaySerial);
        BatchRecord& r = plant.finished[1];
        r = BatchRecord{};
        r.PrD = "12-13";
        r.PTm = "101500";
        r.MOS = "typed text";
        // In this batch only bins 1, 6 and 7 have both a set point and a moisture entry. Bin 2 has
        // moisture but no set point, and bins 11 and 16 have a set point but no moisture, so three
        // values remain.
        for (int bin : {1, 6, 7, 11, 16}) r.SetKg[bin] = r.ActKg[bin] = 100;
        r.Moisture[1] = {1.0f, MoistureSource::Typed};
        r.Moisture[2] = {1.5f, MoistureSource::Typed};
        r.Moisture[6] = {5.83f, MoistureSource::Measured};
        r.Moisture[7] = {4.2f, MoistureSource::Fallback};
    }

    // Opens the month database for WorkDate and reads that serial's moisture values. A failure is
    // recorded as a test failure and yields an empty list.
    std::vector<StoredMoisture> stored(double serial) {
        auto db = openMonthDatabase(plant.DataPath, plant.WorkDate);
        EXPECT_TRUE(db.ok());
        auto values = readBatchMoisture(*db, plant.WorkDate, serial);
        EXPECT_TRUE(values.ok());
        return values.ok() ? *values : std::vector<StoredMoisture>{};
    }

    ScratchDataFolder folder;
    Plant plant;
};

TEST_F(BatchMoistureStore, TheBatchKeepsItsPlannedMoistureBesideAnUnchangedRow) {
    finishBatch();
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    // Reads the S table straight from the month file to check the batch row itself.
    const auto rows = test::tableRows(*monthDatabasePath(plant, plant.WorkDate), productionSchema(), "S");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("MOS"), "typed text") << "MOS keeps the typed text, as peers read it";
    EXPECT_FALSE(rows[0].has(kBatchMoistureColumn)) << "S gains no column";

    // Values come back in bin order: 1, 6, 7.
    const auto values = stored(1);
    ASSERT_EQ(values.size(), 3u) << "G2 has no set point in this batch";
    EXPECT_EQ(values[0].bin, 1);
    EXPECT_EQ(values[0].source, MoistureSource::Typed);
    EXPECT_DOUBLE_EQ(values[0].percent, 1.0);
    EXPECT_EQ(values[1].bin, 6);
    EXPECT_EQ(values[1].source, MoistureSource::Measured);
    EXPECT_DOUBLE_EQ(values[1].percent, 5.83);
    EXPECT_EQ(values[2].bin, 7);
    EXPECT_EQ(values[2].source, MoistureSource::Fallback);

    // The same serial stored again (a start-up completing the write-ahead file) replaces.
    plant.finished[1].Moisture[6] = {6.1f, MoistureSource::Measured};
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    const auto again = stored(1);
    ASSERT_EQ(again.size(), 3u);
    // There are still three values, with 6.1 in bin 6's place, so the save replaced the serial's
    // values rather than adding to them.
    EXPECT_DOUBLE_EQ(again[1].percent, 6.1);

    finishBatch();
    ASSERT_TRUE(saveBatchRecord(plant).ok());
    EXPECT_EQ(stored(2).size(), 3u);
    // Saving serial 2 left serial 1's three values untouched.
    EXPECT_EQ(stored(1).size(), 3u) << "each batch its own rows";
}

TEST_F(BatchMoistureStore, TheMoistureTravelsThroughTheWriteAheadFileAndAnOlderEntryStoresWithoutIt) {
    finishBatch();
    BatchEntry entry;
    entry.workDate = plant.WorkDate;
    entry.serial = 1;
    // batchRow carries the moisture in kBatchMoistureColumn. The value survives encodeEntry and
    // decodeEntry, and storeBatchRow turns it into side-table values.
    entry.row = batchRow(plant);
    auto decoded = decodeEntry(encodeEntry(entry));
    ASSERT_TRUE(decoded.ok());
    auto db = openMonthDatabase(plant.DataPath, plant.WorkDate);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(storeBatchRow(*db, decoded->workDate, decoded->serial, decoded->row).ok());
    EXPECT_EQ(stored(1).size(), 3u);

    // An entry written before the side table existed carries no moisture.
    DbRow older = decoded->row;
    older.cols.erase(kBatchMoistureColumn);
    ASSERT_TRUE(storeBatchRow(*db, plant.WorkDate, 2, older).ok());
    // Stored as serial 2 without that column, the row still lands in S, but no moisture values are
    // written for it.
    EXPECT_TRUE(stored(2).empty());
    EXPECT_EQ(test::tableRows(*monthDatabasePath(plant, plant.WorkDate), productionSchema(), "S").size(), 2u);
}

TEST(BatchMoisturePacking, MalformedPartsAreSkipped) {
    // Parts have the form 'bin:percent:source;', with F read as fallback. A non-numeric bin or
    // percent, an unknown source letter and the bare ':' part are among those dropped, and only
    // bins 6 and 9 survive.
    const auto values = unpackBatchMoisture("6:5.80:M;x:1:T;7:abc:M;8:1.0:Q;11:1:T;9:2.5:F;:;");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].bin, 6);
    EXPECT_EQ(values[1].bin, 9);
    EXPECT_EQ(values[1].source, MoistureSource::Fallback);
    // Empty text gives no values rather than an error.
    EXPECT_TRUE(unpackBatchMoisture("").empty());
}

}  // namespace
}  // namespace kelmar
