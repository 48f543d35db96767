/*
 * Tests the calibration database's bin table "Bn" (35 rows) and scale table "Sc" (16 rows).
 * Loading creates any missing row, stamped with the clock in Tm1 and "init" in Dam1, and reads
 * existing rows into the plant. It also gives a default span to scales that have a capacity but no
 * span. Saving a confirmed calibration writes one scale's row, taking the operator name from
 * Texts[23] and the time from the clock.
 */
#include "calibration/calibration_store.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

using test::ScratchDataFolder;
using test::tableRows;

// Each test gets its own scratch data folder and a virtual clock that moves only when told, so
// every stamp is the clock's time as year-to-second digits.
class CalibrationStore : public ::testing::Test {
protected:
    CalibrationStore() { plant.DataPath = folder.path().string(); }

    std::vector<DbRow> rowsOf(const std::string& table) {
        return tableRows(calibrationDatabasePath(plant), calibrationSchema(), table);
    }
    // Opening the database directly lets a test plant rows before the code under test loads them.
    Database open() {
        auto db = Database::open(calibrationDatabasePath(plant), calibrationSchema());
        EXPECT_TRUE(db.ok());
        return std::move(*db);
    }
    // An ASSERT inside this helper ends only the helper, so the calling test runs on after a
    // failed load.
    void loadAll(Plant& p) {
        ASSERT_TRUE(loadBinSetup(p, clock.now()).ok());
        ASSERT_TRUE(loadScaleCalibration(p, clock.now()).ok());
    }

    ScratchDataFolder folder;
    VirtualClock clock{DateTime{2026, 12, 12, 7, 5, 9, 0}};
    Plant plant;
};

TEST_F(CalibrationStore, FreshFolderGetsEveryRowAndTheDefaultsInMemory) {
    loadAll(plant);

    const auto bins = rowsOf("Bn");
    ASSERT_EQ(bins.size(), 35u);
    for (int co = 1; co <= 35; ++co) {
        const DbRow& row = bins[static_cast<std::size_t>(co - 1)];
        EXPECT_EQ(row.integer("Co"), co);
        EXPECT_EQ(row.integer("BnSe"), 0);
        EXPECT_EQ(row.integer("BnSc"), 0);
        // Text columns with no value are stored as one space, not as an empty string.
        for (const char* blank : {"Na", "ST1", "ST2", "ST3", "Tm", "Dam"}) EXPECT_EQ(row.text(blank), " ") << blank;
        for (const char* zero : {"Sp1", "Sp2", "Sp3"}) EXPECT_EQ(row.integer(zero), 0) << zero;
        EXPECT_EQ(row.text("Tm1"), "20261212070509");
        EXPECT_EQ(row.text("Dam1"), "init");
    }
    const auto scales = rowsOf("Sc");
    ASSERT_EQ(scales.size(), 16u);
    for (int co = 1; co <= 16; ++co) {
        const DbRow& row = scales[static_cast<std::size_t>(co - 1)];
        EXPECT_EQ(row.integer("Co"), co);
        EXPECT_EQ(row.real("FuSc"), 0);
        EXPECT_EQ(row.integer("Enkg"), 0);
        // The row keeps the raw division of 0; only the in-memory copy below corrects it.
        EXPECT_EQ(row.real("Span"), 1);
        EXPECT_EQ(row.real("ZeroG"), 360);
        for (const char* blank : {"ST1", "ST2", "ST3", "Tm", "Dam"}) EXPECT_EQ(row.text(blank), " ") << blank;
        EXPECT_EQ(row.text("Tm1"), "20261212070509");
        EXPECT_EQ(row.text("Dam1"), "init");

        const ScaleRecord& s = plant.scales[co];
        EXPECT_EQ(s.Span, 1);
        EXPECT_EQ(s.ZeroG, 360);
        EXPECT_EQ(s.Enkg, 1) << "a division of 0 is taken as 1";
    }

    // A second start finds every row and creates nothing.
    clock.advance(3600);
    Plant again;
    again.DataPath = plant.DataPath;
    loadAll(again);
    EXPECT_EQ(rowsOf("Bn").size(), 35u);
    EXPECT_EQ(rowsOf("Sc")[0].text("Tm1"), "20261212070509");
}

TEST_F(CalibrationStore, SpansAtLoad) {
    struct Case {
        const char* name;
        float fuSc;
        double span;
        float zeroG;
        double wantSpan;
        float wantZero;
        bool rewritten;
    };
    const Case cases[] = {
        {"uncalibrated scale with capacity gets the default span", 5000, 0, 100, 1.4041514041514, 360, true},
        {"scale without capacity keeps its zero span", 0, 0, 100, 0, 100, false},
        {"calibrated span is kept", 800, 0.2212345678901, 412.5f, 0.2212345678901, 412.5f, false},
        {"no capacity keeps a non-zero span", 0, 0.5, 360, 0.5, 360, false},
    };
    {
        Database db = open();
        for (int i = 0; i < 4; ++i) {
            const Case& c = cases[i];
            ASSERT_TRUE(db.add("Sc", DbRow{{"Co", static_cast<long long>(i + 1)},
                                           {"FuSc", static_cast<double>(c.fuSc)},
                                           {"Enkg", 5LL},
                                           {"Pnt", 1LL},
                                           {"SoJa", 3LL},
                                           {"Span", c.span},
                                           {"ZeroG", static_cast<double>(c.zeroG)},
                                           {"Tm", "20250101000000"},
                                           {"Dam", "kim"}})
                            .ok());
        }
    }
    ASSERT_TRUE(loadScaleCalibration(plant, clock.now()).ok());
    const auto rows = rowsOf("Sc");
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        const ScaleRecord& s = plant.scales[i + 1];
        EXPECT_EQ(s.FuSc, c.fuSc) << c.name;
        EXPECT_EQ(s.Enkg, 5) << c.name;
        EXPECT_EQ(s.Pnt, 1) << c.name;
        EXPECT_EQ(s.SoJa, 3) << c.name;
        EXPECT_DOUBLE_EQ(s.Span, c.wantSpan) << c.name;
        EXPECT_EQ(s.ZeroG, c.wantZero) << c.name;
        const DbRow& row = rows[static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(row.real("Span"), c.wantSpan) << c.name;
        EXPECT_EQ(row.real("ZeroG"), c.wantZero) << c.name;
        EXPECT_EQ(row.text("Tm"), c.rewritten ? "20261212070509" : "20250101000000") << c.name;
        EXPECT_EQ(row.text("Dam"), c.rewritten ? "init" : "kim") << c.name;
    }
    EXPECT_EQ(rows.size(), 16u) << "the missing scales 5..16 were created";
}

// Full scale plus 15% is divided by 4095 counts: 5000 × 1.15 = 5750, and 5750 / 4095 = 1.40415…; a
// capacity of zero or less gives 1.
TEST(CalibrationDefaultSpan, FifteenPercentAboveFullScaleOverTheCounts) {
    EXPECT_DOUBLE_EQ(defaultSpan(5000), 1.4041514041514);
    EXPECT_DOUBLE_EQ(defaultSpan(800), 0.2246642246642);
    EXPECT_DOUBLE_EQ(defaultSpan(20), 0.0056166056166);
    EXPECT_EQ(defaultSpan(0), 1);
    EXPECT_EQ(defaultSpan(-3), 1);
}

TEST_F(CalibrationStore, BinAssignmentIsReadFromExistingRows) {
    {
        Database db = open();
        ASSERT_TRUE(db.add("Bn", DbRow{{"Co", 6LL}, {"BnSe", 1LL}, {"BnSc", 3LL}, {"Dam1", "4620491536"}}).ok());
        ASSERT_TRUE(db.add("Bn", DbRow{{"Co", 35LL}, {"BnSe", 1LL}, {"BnSc", 16LL}}).ok());
    }
    // Bin 7 has no row, so its created row takes these in-memory values instead of zeros.
    plant.bins[7].BnSe = 1;  // left from before: a created row takes the in-memory bin
    plant.bins[7].BnSc = 4;
    ASSERT_TRUE(loadBinSetup(plant, clock.now()).ok());
    EXPECT_EQ(plant.bins[6].BnSe, 1);
    EXPECT_EQ(plant.bins[6].BnSc, 3);
    EXPECT_EQ(plant.bins[35].BnSc, 16);
    const auto rows = rowsOf("Bn");
    ASSERT_EQ(rows.size(), 35u);
    // Rows come back ordered by "Co", so index 5 is bin 6.
    EXPECT_EQ(rows[5].text("Dam1"), "4620491536") << "an existing row is only read";
    EXPECT_EQ(rows[6].integer("BnSe"), 1);
    EXPECT_EQ(rows[6].integer("BnSc"), 4);
}

TEST_F(CalibrationStore, ConfirmedCalibrationRoundTrips) {
    loadAll(plant);
    plant.settings.Texts[23] = "박 주임";
    plant.scales[3].Span = 1.2345678901234;
    plant.scales[3].ZeroG = 371.5f;
    clock.advance(90);
    // Advancing the clock by 90 s moves the time from 07:05:09 to 07:06:39; only Tm and Dam take
    // the new values.
    ASSERT_TRUE(saveScaleCalibration(plant, clock.now(), 3).ok());

    const DbRow row = rowsOf("Sc")[2];
    EXPECT_EQ(row.text("Tm"), "20261212070639");
    EXPECT_EQ(row.text("Dam"), "박 주임");
    EXPECT_EQ(row.text("Tm1"), "20261212070509") << "the set-up stamp is not touched";

    Plant reloaded;
    reloaded.DataPath = plant.DataPath;
    loadAll(reloaded);
    // Exact equality holds because the double span is stored without loss.
    EXPECT_EQ(reloaded.scales[3].Span, 1.2345678901234);
    EXPECT_EQ(reloaded.scales[3].ZeroG, 371.5f);
}

TEST_F(CalibrationStore, CalibrationOfAScaleWithoutRowCreatesIt) {
    // Nothing is loaded first, so the table is empty and saving scale 16 adds only that row.
    plant.settings.Texts[23] = "lee";
    ScaleRecord& s = plant.scales[16];
    s.FuSc = 1500;
    s.Enkg = 2;
    s.Pnt = 1;
    s.SoJa = 4;
    s.Span = 0.42;
    s.ZeroG = 355;
    ASSERT_TRUE(saveScaleCalibration(plant, clock.now(), 16).ok());
    const auto rows = rowsOf("Sc");
    ASSERT_EQ(rows.size(), 1u);
    const DbRow& row = rows[0];
    EXPECT_EQ(row.integer("Co"), 16);
    EXPECT_EQ(row.real("FuSc"), 1500);
    EXPECT_EQ(row.integer("Enkg"), 2);
    EXPECT_EQ(row.integer("Pnt"), 1);
    EXPECT_EQ(row.integer("SoJa"), 4);
    EXPECT_EQ(row.real("Span"), 0.42);
    EXPECT_EQ(row.real("ZeroG"), 355);
    // Tm comes from the save's clock; Dam1 still reads "init", and texts that were never set are a
    // single space.
    EXPECT_EQ(row.text("Tm"), "20261212070509");
    EXPECT_EQ(row.text("Dam"), "lee");
    EXPECT_EQ(row.text("Dam1"), "init");
    EXPECT_EQ(row.text("ST2"), " ");

    // Scales run from 1 to 16; saving 17 is refused, and the refusal names that scale in the log.
    EXPECT_FALSE(saveScaleCalibration(plant, clock.now(), 17).ok());
    EXPECT_TRUE(folder.logged("scale 17"));
}

}  // namespace
}  // namespace kelmar
