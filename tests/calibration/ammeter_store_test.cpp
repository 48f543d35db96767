/*
 * Tests how the sixteen ammeter channels are stored in the settings database's "Am" table. Each
 * channel is one row keyed by "Co", and its "Na" text packs every value into fixed-width digit
 * fields, with the name after them. Loading reads each row by its position in that text and adds
 * missing rows with defaults. Saving packs the in-memory channels back, and packing clamps or
 * rounds values that do not fit their field.
 */
#include "calibration/ammeter_store.h"

#include <gtest/gtest.h>

#include "platform/mzslpm_schema.h"
#include "config/store_fixture.h"

namespace kelmar {
namespace {

class AmmeterStoreTest : public testing::StoreFixture {};

TEST_F(AmmeterStoreTest, FreshTableGetsSixteenDefaultChannels) {
    ASSERT_TRUE(loadAmmeters(plant_));
    const auto am = rows(kSettingsDbName, settingsDbSchema(), "Am");
    ASSERT_EQ(am.size(), 16u);
    // Fields from the left are zero (5 digits), full current (4), dial step (4), limit (4), kind
    // (2) and source (2), then two more digits, the full count (5), another 4 and 8 digits, and
    // the name.
    EXPECT_EQ(am[0].text("Na"), "0036002000040015000010002000004000000000 ");
    EXPECT_EQ(am[11].text("Na"), "0036002000040015000120002000004000000000 ");  // 12 at 20-21
    for (int n = 1; n <= 16; ++n) {
        const AmmeterChannel& c = plant_.ammeters[n];
        EXPECT_EQ(am[n - 1].integer("Co"), n);
        EXPECT_EQ(c.Name, " ");
        // The factor is the full current over the full count: 200 / 2000 = 0.1.
        EXPECT_EQ(c.Zero, 360);
        EXPECT_EQ(c.FullAmp, 200);
        EXPECT_EQ(c.FullCount, 2000);
        EXPECT_DOUBLE_EQ(c.Factor, 0.1);
        EXPECT_EQ(c.Limit, 150);
        EXPECT_EQ(c.DialStep, 40);
        EXPECT_EQ(c.DialMarker, 40);
        EXPECT_EQ(c.Source, n);
        EXPECT_EQ(c.AlarmBit, 0);
        EXPECT_EQ(c.Kind, 0);
    }
    // The slump meter takes channel 1's zero, full current and factor.
    copyChannelOneToSlumpMeter(plant_);
    EXPECT_EQ(plant_.settings.SlumpSettings[1], 360);
    EXPECT_EQ(plant_.settings.SlumpSettings[2], 200);
    EXPECT_DOUBLE_EQ(plant_.settings.SlumpFactor, 0.1);
}

TEST_F(AmmeterStoreTest, ChannelsSaveAndLoadBackUnchanged) {
    ASSERT_TRUE(loadAmmeters(plant_));
    AmmeterChannel& mixer = plant_.ammeters[1];
    mixer.Name = "믹서 모터 1호";
    mixer.Zero = 412;
    mixer.FullAmp = 350;
    mixer.FullCount = 3800;
    mixer.Factor = 350.0 / 3800.0;
    mixer.Limit = 385;
    mixer.DialStep = 50;
    mixer.DialMarker = 350;
    mixer.Kind = 9;
    mixer.Source = 16;
    mixer.AlarmBit = 8;
    plant_.ammeters[16].Name = "  padded  ";
    ASSERT_TRUE(saveAmmeters(plant_));

    Plant back;
    back.DataPath = plant_.DataPath;
    ASSERT_TRUE(loadAmmeters(back));
    const AmmeterChannel& r = back.ammeters[1];
    EXPECT_EQ(r.Name, mixer.Name);
    EXPECT_EQ(r.Zero, 412);
    EXPECT_EQ(r.FullAmp, 350);
    EXPECT_EQ(r.FullCount, 3800);
    EXPECT_DOUBLE_EQ(r.Factor, 350.0 / 3800.0);
    EXPECT_EQ(r.Limit, 385);
    EXPECT_EQ(r.DialStep, 50);
    EXPECT_EQ(r.DialMarker, 350);
    EXPECT_EQ(r.Kind, 9);
    EXPECT_EQ(r.Source, 16);
    EXPECT_EQ(r.AlarmBit, 8);
    EXPECT_EQ(back.ammeters[16].Name, "  padded  ");
    EXPECT_EQ(back.ammeters[2].Source, 2);
}

TEST_F(AmmeterStoreTest, StoredTextsAreReadByPosition) {
    {
        auto db = open(kSettingsDbName, settingsDbSchema());
        // Channel 2: a full count of 00000 reads as 2000; channel 3: a short text; rows 4..16 missing.
        ASSERT_TRUE(db.add("Am", DbRow{{"Co", 2LL}, {"Na", std::string("00410") + "0250" + "0204" + "0001" + "03" + "02" + "00" + "00000" + "0040" +
                                                     "00000000" + "컨베이어"}}));
        ASSERT_TRUE(db.add("Am", DbRow{{"Co", 3LL}, {"Na", "00500"}}));
        // Rows are added out of order; loading places each one by its "Co" value, not by its place
        // in the table.
        ASSERT_TRUE(db.add("Am", DbRow{{"Co", 1LL}, {"Na", "0036002000040015000010002000004000000000 "}}));
    }
    ASSERT_TRUE(loadAmmeters(plant_));
    const AmmeterChannel& two = plant_.ammeters[2];
    EXPECT_EQ(two.Zero, 410);
    EXPECT_EQ(two.FullAmp, 250);
    EXPECT_EQ(two.DialStep, 204);
    EXPECT_EQ(two.Limit, 1);
    EXPECT_EQ(two.Kind, 3);
    EXPECT_EQ(two.Source, 2);
    EXPECT_EQ(two.FullCount, 2000);
    // The factor follows the substituted count: 250 / 2000 = 0.125.
    EXPECT_DOUBLE_EQ(two.Factor, 250.0 / 2000.0);
    EXPECT_EQ(two.Name, "컨베이어");
    const AmmeterChannel& three = plant_.ammeters[3];
    // A text of only five digits gives the zero; every later field takes its empty reading, so
    // full current is 0 and the name is empty, while the full count again becomes 2000.
    EXPECT_EQ(three.Zero, 500);
    EXPECT_EQ(three.FullAmp, 0);
    EXPECT_EQ(three.FullCount, 2000);
    EXPECT_EQ(three.Name, "");
    // Loading wrote the thirteen missing rows, and those channels carry the defaults, such as zero
    // 360.
    EXPECT_EQ(rows(kSettingsDbName, settingsDbSchema(), "Am").size(), 16u);
    EXPECT_EQ(plant_.ammeters[9].Zero, 360);
}

TEST_F(AmmeterStoreTest, ValuesTooWideKeepTheirSizeAndTheNameItsPlace) {
    AmmeterChannel c;
    setAmmeterDefaults(c, 4);
    c.FullAmp = 12345;
    // The zero is rounded to a whole number, 412.6 to 413. A full current of 12345 does not fit
    // four digits, so it is written as 9999 and the overflow is logged; the name still starts
    // right after the fixed fields.
    c.Zero = 412.6f;
    c.Name = "M4";
    const std::string text = packAmmeter(c, 4);
    EXPECT_EQ(text, std::string("00413") + "9999" + "0040" + "0150" + "00" + "04" + "00" + "02000" + "0040" +
                        "00000000" + "M4");
    EXPECT_TRUE(logged("Am channel 4 full current"));
    AmmeterChannel back;
    unpackAmmeter(text, back);
    EXPECT_EQ(back.FullAmp, 9999);
    EXPECT_EQ(back.Zero, 413);
    EXPECT_EQ(back.Name, "M4");
}

}  // namespace
}  // namespace kelmar
