/*
 * Exercises the dosing store. loadDosingSteps and saveDosingStepRow move the six step rows between
 * memory and table Bn, where each row holds per-bin texts of 35 fixed-width fields.
 * loadScaleParameters and saveScaleParameters do the same for the 16 scale records of table Sc. A
 * load of a fresh file first writes default records, bin weights are written with the decimals of
 * their scale's Pnt, and a load of a damaged file fails once, keeps a damaged copy and leaves a
 * repaired file for the next load.
 */
#include "config/dosing_store.h"

#include <gtest/gtest.h>

#include "config/store_fixture.h"

namespace kelmar {
namespace {

class DosingStoreTest : public testing::StoreFixture {
protected:
    // Scales 1 (gravel, whole kg), 2 (sand, one decimal), 3 (admixture, two decimals).
    void setUpScales(Plant& p) {
        // FuSc is the capacity the default zero range is derived from, and Pnt the number of
        // decimals a bin's weights are written with.
        p.scales[1].FuSc = 3000;
        p.scales[1].Pnt = 0;
        p.scales[2].FuSc = 8000;
        p.scales[2].Pnt = 1;
        p.scales[3].FuSc = 20;
        p.scales[3].Pnt = 2;
        // Only bins 1, 6 and 21 are set up here; a bin left at its default, such as bin 2, is
        // saved as zeros.
        p.bins[1] = BinRecord{1, 1};
        p.bins[6] = BinRecord{1, 2};
        p.bins[21] = BinRecord{1, 3};
    }
    // Both loads always run, so scale parameters are read even when the step load fails; a failed
    // step status is returned first, otherwise the scale status.
    Status loadAll(Plant& p) {
        const Status steps = loadDosingSteps(p);
        const Status scales = loadScaleParameters(p);
        return steps ? scales : steps;
    }
    // Rows are saved in order and the first failing row ends the save with its status, so the
    // scale parameters are written only after every row succeeded.
    Status saveAll(const Plant& p) {
        for (int row = 1; row <= kDosingRows; ++row) {
            if (auto s = saveDosingStepRow(p, row); !s) return s;
        }
        return saveScaleParameters(p);
    }
};

TEST_F(DosingStoreTest, FreshFileGetsSixteenScaleAndSixStepRecordsAndMemoryKeepsTheDefaults) {
    setUpScales(plant_);
    ASSERT_TRUE(loadAll(plant_));

    const auto sc = rows(kDosingDbName, dosingDbSchema(), "Sc");
    ASSERT_EQ(sc.size(), 16u);
    for (int co = 1; co <= 16; ++co) {
        const DbRow& r = sc[co - 1];
        EXPECT_EQ(r.integer("Co"), co);
        EXPECT_EQ(r.real("AnTm"), 2);
        EXPECT_EQ(r.real("DTm"), 1);
        EXPECT_EQ(r.real("DAnTm"), 2);
        EXPECT_EQ(r.real("D2M"), 0);
        EXPECT_EQ(r.integer("BRa"), 1);
        EXPECT_EQ(r.real("Sp1"), 1);
        EXPECT_EQ(r.integer("Sp3"), 1);
        EXPECT_EQ(r.text("ST2"), " ");
    }
    // The zero range is 3 % of the capacity, 1 kg on a scale without one.
    EXPECT_FLOAT_EQ(static_cast<float>(sc[0].real("ZeroG")), 90);
    EXPECT_FLOAT_EQ(static_cast<float>(sc[2].real("ZeroG")), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(sc[15].real("ZeroG")), 1);

    const auto bn = rows(kDosingDbName, dosingDbSchema(), "Bn");
    ASSERT_EQ(bn.size(), 6u);
    // Builds the expected default text of one field repeated for all 35 bins; weights use five
    // characters and the jog times four.
    auto times = [](const std::string& field) {
        std::string t;
        for (int b = 0; b < 35; ++b) t += field;
        return t;
    };
    for (int co = 1; co <= 6; ++co) {
        const DbRow& r = bn[co - 1];
        EXPECT_EQ(r.integer("Co"), co);
        EXPECT_EQ(r.text("Mige"), times("    2"));
        EXPECT_EQ(r.text("Nak"), times("    1"));
        EXPECT_EQ(r.text("JOn"), times(" 0.5"));
        EXPECT_EQ(r.text("JOff"), times(" 0.5"));
        EXPECT_EQ(r.text("ST1"), times("    0"));
        EXPECT_EQ(r.text("ST3"), " ");
        EXPECT_EQ(r.integer("Sp1"), 0);
    }

    // The same defaults sit in memory: 2 for Mige, 1 for Nak and NakAuto, 0.5 for JOn and JOff,
    // and 0 for StepWeight.
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(plant_.dosingSteps[row].Mige[35], 2);
        EXPECT_EQ(plant_.dosingSteps[row].Nak[1], 1);
        EXPECT_EQ(plant_.dosingSteps[row].NakAuto[7], 1);
        EXPECT_EQ(plant_.dosingSteps[row].JOn[6], 0.5f);
        EXPECT_EQ(plant_.dosingSteps[row].JOff[21], 0.5f);
        EXPECT_EQ(plant_.dosingSteps[row].StepWeight[2], 0);
    }
    // Scale 2's 8000 kg gives 3 % as 240.
    const struct { int scale; float zeroRange; } ranges[] = {{1, 90}, {2, 240}, {3, 0.6f}, {9, 1}};
    for (const auto& c : ranges) {
        EXPECT_FLOAT_EQ(plant_.scales[c.scale].ZeroRange, c.zeroRange) << c.scale;
        EXPECT_EQ(plant_.scales[c.scale].GraphRatio, 1);
        EXPECT_EQ(plant_.scales[c.scale].AnTm, 2);
    }

    // The second start reads the records it made and ends with the same values.
    Plant again;
    // Sharing DataPath makes the second plant read the records the first load created instead of
    // writing new ones.
    again.DataPath = plant_.DataPath;
    setUpScales(again);
    ASSERT_TRUE(loadAll(again));
    EXPECT_EQ(again.dosingSteps, plant_.dosingSteps);
    EXPECT_FLOAT_EQ(again.scales[1].ZeroRange, 90);
}

TEST_F(DosingStoreTest, SavedValuesLoadBackInTheirScalesPatterns) {
    setUpScales(plant_);
    ASSERT_TRUE(loadAll(plant_));
    for (int row = 1; row <= 6; ++row) {
        DosingStep& s = plant_.dosingSteps[row];
        // Row 1 stores 13.4, which reads back as 13; row 6 stores 18.4 and reads 18.
        s.Mige[1] = 12.4f + row;   // whole kg: rounds
        s.Nak[6] = 3.25f;          // one decimal: 3.3
        s.StepWeight[21] = 1.234f;  // two decimals: 1.23
        s.NakAuto[6] = 7.5f;
        s.JOn[1] = 1.25f;          // "00.0": 01.3
        s.JOff[21] = 9.9f;
        s.Mige[2] = 5;  // bin 2 is not in use: written as zeros
    }
    plant_.scales[2].AnTm = 3.5f;
    plant_.scales[2].ZeroRange = 12.5f;
    plant_.scales[2].D2M = 400;
    plant_.scales[2].D2Tm = 1.5f;
    plant_.scales[2].VIB = 50;
    plant_.scales[2].GraphRatio = 2.5f;
    plant_.scales[16].DAnTm = 0.25f;
    // Writes every step row and then the scale records, all through the same file the next plant
    // reads.
    ASSERT_TRUE(saveAll(plant_));

    Plant back;
    back.DataPath = plant_.DataPath;
    setUpScales(back);
    ASSERT_TRUE(loadAll(back));
    for (int row = 1; row <= 6; ++row) {
        const DosingStep& s = back.dosingSteps[row];
        EXPECT_EQ(s.Mige[1], 12 + row) << row;
        EXPECT_FLOAT_EQ(s.Nak[6], 3.3f);
        EXPECT_FLOAT_EQ(s.StepWeight[21], 1.23f);
        EXPECT_FLOAT_EQ(s.NakAuto[6], 7.5f);
        EXPECT_FLOAT_EQ(s.JOn[1], 1.3f);
        EXPECT_FLOAT_EQ(s.JOff[21], 9.9f);
        // JOn and NakAuto of bin 2 read 0 too, since the whole unused bin was written as zeros.
        EXPECT_EQ(s.Mige[2], 0);
        EXPECT_EQ(s.JOn[2], 0);
        EXPECT_EQ(s.NakAuto[2], 0);
    }
    // Scale parameters come back exactly as set, without rounding to the scale's decimals.
    EXPECT_EQ(back.scales[2].AnTm, 3.5f);
    EXPECT_EQ(back.scales[2].ZeroRange, 12.5f);
    EXPECT_EQ(back.scales[2].D2M, 400);
    EXPECT_EQ(back.scales[2].D2Tm, 1.5f);
    EXPECT_EQ(back.scales[2].VIB, 50);
    EXPECT_EQ(back.scales[2].GraphRatio, 2.5f);
    EXPECT_EQ(back.scales[16].DAnTm, 0.25f);

    // Saving again writes the same texts: the round trip is stable.
    const auto before = rows(kDosingDbName, dosingDbSchema(), "Bn");
    ASSERT_TRUE(saveAll(back));
    const auto after = rows(kDosingDbName, dosingDbSchema(), "Bn");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(before[i].text("Nak"), after[i].text("Nak"));
}

// When a weight does not fit five characters, decimals are dropped first and the value is clamped
// to 99999 only when even the whole number is too wide; every such change is logged with row, bin
// and field.
TEST_F(DosingStoreTest, BinWeightsAreWrittenInFiveCharactersWithoutLosingTheirSize) {
    setUpScales(plant_);
    const struct {
        int bin;       // 1: 0 decimals, 6: 1 decimal, 21: 2 decimals
        float nak;
        const char* field;
        float readBack;
        bool logged;
    } cases[] = {
        {6, 12.5f, " 12.5", 12.5f, false},
        {1, 12.6f, "   13", 13, false},
        {21, 1.005f, " 1.01", 1.01f, false},
        {6, 7000.5f, " 7001", 7001, true},      // a 8000 kg scale with one decimal
        {21, 123.456f, "123.5", 123.5f, true},  // two decimals do not fit: one is dropped
        {1, 123456, "99999", 99999, true},      // nothing fits: the largest the field holds
    };
    for (const auto& c : cases) {
        // Clearing the recent log makes the logged check see only this case's message.
        log_.clearRecent();
        plant_.dosingSteps[1].Nak[c.bin] = c.nak;
        ASSERT_TRUE(saveDosingStepRow(plant_, 1));
        const auto bn = rows(kDosingDbName, dosingDbSchema(), "Bn");
        // No load ran first, so the single record is the one this save created.
        ASSERT_EQ(bn.size(), 1u);  // saving a row that has no record adds it
        EXPECT_EQ(packedField(bn[0].text("Nak"), c.bin, 5), c.field) << c.nak;
        // 35 bins of five characters make 175.
        EXPECT_EQ(bn[0].text("Nak").size(), 175u);
        EXPECT_EQ(logged("Bn row 1 bin " + std::to_string(c.bin) + " Nak"), c.logged) << c.nak;

        Plant back;
        back.DataPath = plant_.DataPath;
        setUpScales(back);
        ASSERT_TRUE(loadDosingSteps(back));
        EXPECT_FLOAT_EQ(back.dosingSteps[1].Nak[c.bin], c.readBack) << c.nak;
        // Puts back the default 1 so the next case changes only its own bin.
        plant_.dosingSteps[1].Nak[c.bin] = 1;
    }
}

TEST_F(DosingStoreTest, StoredRecordsAreReadInTheirOwnOrder) {
    setUpScales(plant_);
    {
        auto db = open(kDosingDbName, dosingDbSchema());
        std::string mige;
        // Every bin of Mige is "    7".
        for (int b = 1; b <= 35; ++b) mige += "    7";
        // Row 1, a stray row 7, then row 3: the stray row ends the load before row 3.
        for (int co : {1, 7, 3}) ASSERT_TRUE(db.add("Bn", DbRow{{"Co", co * 1LL}, {"Mige", mige}, {"ST2", " "}}));
        // Sp1 is stored as 0 here, which the load turns into a GraphRatio of 1.
        ASSERT_TRUE(db.add("Sc", DbRow{{"Co", 2LL}, {"AnTm", 4.0}, {"Sp1", 0.0}}));
        ASSERT_TRUE(db.add("Sc", DbRow{{"Co", 40LL}, {"AnTm", 9.0}}));  // no such scale: skipped
    }
    ASSERT_TRUE(loadDosingSteps(plant_));
    EXPECT_EQ(plant_.dosingSteps[1].Mige[35], 7);
    EXPECT_EQ(plant_.dosingSteps[1].Nak[1], 0);      // missing text reads as 0
    EXPECT_EQ(plant_.dosingSteps[1].NakAuto[1], 1);  // a blank ST2 keeps the default
    EXPECT_EQ(plant_.dosingSteps[3].Mige[1], 2);     // after the stray row: defaults
    // The load only reads: it adds no records for the rows it did not reach.
    EXPECT_EQ(rows(kDosingDbName, dosingDbSchema(), "Bn").size(), 3u);

    ASSERT_TRUE(loadScaleParameters(plant_));
    EXPECT_EQ(plant_.scales[2].AnTm, 4);
    EXPECT_EQ(plant_.scales[2].GraphRatio, 1);  // a stored factor of 0 reads as 1
    EXPECT_EQ(plant_.scales[1].AnTm, 2);        // no record: the default
    EXPECT_TRUE(logged("Co 40 skipped"));
}

TEST_F(DosingStoreTest, DamagedFileIsRepairedAndTheNextLoadWorksOnIt) {
    setUpScales(plant_);
    ASSERT_TRUE(loadAll(plant_));
    plant_.dosingSteps[1].Nak[1] = 33;
    ASSERT_TRUE(saveDosingStepRow(plant_, 1));
    // Corrupts the dosing file after the value 33 was saved.
    damage(kDosingDbName);

    Plant back;
    back.DataPath = plant_.DataPath;
    setUpScales(back);
    EXPECT_FALSE(loadDosingSteps(back));  // the failed load is not retried
    // Memory keeps the default 1, not the saved 33.
    EXPECT_EQ(back.dosingSteps[1].Nak[1], 1);
    EXPECT_TRUE(hasDamagedCopy(kDosingDbName));

    ASSERT_TRUE(loadDosingSteps(back));  // the repaired (empty) file gets its fresh records
    EXPECT_EQ(rows(kDosingDbName, dosingDbSchema(), "Bn").size(), 6u);
    // Saving 44 and reading it through a third plant shows the repaired file takes and keeps new
    // values.
    back.dosingSteps[1].Nak[1] = 44;
    ASSERT_TRUE(saveDosingStepRow(back, 1));
    Plant third;
    third.DataPath = plant_.DataPath;
    setUpScales(third);
    ASSERT_TRUE(loadDosingSteps(third));
    EXPECT_EQ(third.dosingSteps[1].Nak[1], 44);
}

}  // namespace
}  // namespace kelmar
