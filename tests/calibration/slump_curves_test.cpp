/*
 * Checks the round trip of a measured slump curve. The curve in slot 3 of SlumpCurves is saved by
 * slumpDataSave as one SL row keyed by design, volume class and code. slumpGabRead then loads the
 * row references, and findSlumpCurves copies the curves of the row that matches finished[4].SN and
 * the given class into slots 1 and 2. Points are kept as four-digit tenths, seconds 1 to 50 in P11
 * and 51 to 90 in P12, so stored values are limited to 0..999.9 and seconds past 90 are not kept.
 */
#include "calibration/slump_curves.h"

#include <gtest/gtest.h>

#include "platform/mzslpm_schema.h"
#include "config/store_fixture.h"

namespace kelmar {
namespace {

class SlumpCurvesTest : public testing::StoreFixture {
protected:
    // Point i of the measured curve: (i - offset) / 10.
    void measure(int offset) {
        // With offset 50, point 1 is -4.9, point 50 is 0, point 51 is 0.1 and point 100 is 5.0.
        for (int i = 1; i <= 100; ++i) plant_.SlumpCurves[3][i] = static_cast<float>(i - offset) / 10;
    }
    void measureFlat(float value) { plant_.SlumpCurves[3].fill(value); }
};

TEST(SlumpVolumeClass, BoundsBelongToTheLowerClass) {
    // Each bound belongs to the class below it: 1.0 is still class 1 while 1.01 is class 2, and
    // anything above 3.5, such as 3.6 or 6, falls in class 7.
    const struct { double m3; int c; } cases[] = {{0, 1},   {1.0, 1}, {1.01, 2}, {1.5, 2}, {2.0, 3},
                                                  {2.5, 4}, {3.0, 5}, {3.5, 6},  {3.6, 7}, {6, 7}};
    for (const auto& c : cases) EXPECT_EQ(volumeClass(c.m3), c.c) << c.m3;
}

TEST_F(SlumpCurvesTest, MeasuredCurveIsStoredClampedAndFoundForItsDesignAndClass) {
    measure(50);  // seconds 1..49 below 0
    plant_.SlumpCurves[3][90] = 1234.5f;  // more than the field holds
    ASSERT_TRUE(slumpDataSave(plant_, SlumpKey{"0025[25-240-15]", "2", "0000000000"}));
    EXPECT_EQ(plant_.SlumpCurves[3][1], 0);  // clamped in memory too
    EXPECT_EQ(plant_.SlumpCurves[3][50], 0);
    EXPECT_TRUE(logged("SL second 90"));

    const auto sl = rows(kSettingsDbName, settingsDbSchema(), "SL");
    ASSERT_EQ(sl.size(), 1u);
    // SN holds 25 for this design text, and SeQ holds the class "2" as a number.
    EXPECT_EQ(sl[0].real("SN"), 25);
    EXPECT_EQ(sl[0].text("HCo"), "0000000000");
    EXPECT_EQ(sl[0].integer("SeQ"), 2);
    // Seconds 1 to 50 were all at or below zero after clamping, so every four-character field of
    // P11 is "0000".
    EXPECT_EQ(sl[0].text("P11"), std::string(200, '0'));
    EXPECT_EQ(sl[0].text("P12").size(), 160u);
    EXPECT_EQ(sl[0].text("P12").substr(0, 4), "0001");  // second 51: 0.1
    // Second 90 held 1234.5 and is stored as the largest four-digit value.
    EXPECT_EQ(sl[0].text("P12").substr(156), "9999");
    // Both curves of the row receive the same measurement.
    EXPECT_EQ(sl[0].text("P21"), sl[0].text("P11"));
    EXPECT_EQ(sl[0].text("P22"), sl[0].text("P12"));
    EXPECT_EQ(sl[0].text("Tp"), " ");

    ASSERT_TRUE(slumpGabRead(plant_));
    ASSERT_EQ(plant_.slumpRefs.size(), 1u);
    plant_.finished[4].SN = 25;
    // Design 25 with class 2 matches the saved row, so both curve slots are filled from it.
    findSlumpCurves(plant_, 2);
    EXPECT_EQ(plant_.SlumpCurves[1][10], 0);
    EXPECT_FLOAT_EQ(plant_.SlumpCurves[1][51], 0.1f);
    EXPECT_FLOAT_EQ(plant_.SlumpCurves[2][60], 1.0f);
    EXPECT_FLOAT_EQ(plant_.SlumpCurves[2][90], 999.9f);
    // Second 91 lies past the stored points and stays 0.
    EXPECT_EQ(plant_.SlumpCurves[1][91], 0);
}

TEST_F(SlumpCurvesTest, SecondSaveUnderOneKeyReplacesBothCurves) {
    measureFlat(1);
    ASSERT_TRUE(slumpDataSave(plant_, SlumpKey{"0025[A]", "3", "0"}));
    measureFlat(7.5f);
    ASSERT_TRUE(slumpDataSave(plant_, SlumpKey{"0025[B]", "3", "0"}));  // same design, class and code
    ASSERT_TRUE(slumpDataSave(plant_, SlumpKey{"0025[B]", "4", "0"}));
    const auto sl = rows(kSettingsDbName, settingsDbSchema(), "SL");
    // The third save, with class 4, adds the second row; the first two share a key, so only one
    // row exists for class 3.
    ASSERT_EQ(sl.size(), 2u);
    // The short code "0" is stored padded to ten zeros.
    EXPECT_EQ(sl[0].text("HCo"), "0000000000");
    // Only the second save's flat 7.5 remains, as "0075" in tenths, both in the first field of P11
    // and in the last field of P22.
    EXPECT_EQ(packedField(sl[0].text("P11"), 1, 4), "0075");
    EXPECT_EQ(packedField(sl[0].text("P22"), 40, 4), "0075");
}

TEST_F(SlumpCurvesTest, LookupTakesTheFirstRowOfDesignClassAndCodeZero) {
    {
        auto db = open(kSettingsDbName, settingsDbSchema());
        // Each row gets one four-character point in all 50 fields of P11 and all 40 of P12, so any
        // second of either curve reads that value; P21 and P22 take the two texts the other way
        // round.
        auto add = [&](double sn, const char* hco, long long seq, const char* point) {
            std::string p11, p12;
            for (int i = 0; i < 50; ++i) p11 += point;
            for (int i = 0; i < 40; ++i) p12 += point;
            ASSERT_TRUE(db.add("SL", DbRow{{"SN", sn}, {"HCo", std::string(hco)}, {"SeQ", seq}, {"P11", p11},
                                           {"P12", p12}, {"P21", p12}, {"P22", p11}}));
        };
        add(30, "0000000000", 1, "0111");
        add(25, "0000000001", 2, "0222");  // another code: never taken
        add(25, "0000000000", 3, "0333");
        add(25, "0000000000", 2, "0444");
    }
    ASSERT_TRUE(slumpGabRead(plant_));
    // All four rows are listed, the one with another code included, sorted by their keys, with SN
    // and SeQ kept as text.
    ASSERT_EQ(plant_.slumpRefs.size(), 4u);
    EXPECT_EQ(plant_.slumpRefs[0].SN, "25");  // in key order
    EXPECT_EQ(plant_.slumpRefs[0].SeQ, "2");
    EXPECT_EQ(plant_.slumpRefs[3].SN, "30");

    const struct { double design; int volume; float point; } cases[] = {
        {25, 2, 44.4f}, {25, 3, 33.3f}, {30, 1, 11.1f}, {30, 2, 0}, {26, 2, 0}};
    for (const auto& c : cases) {
        // Clearing both slots first makes a missed lookup show as 0 rather than the previous
        // case's curve.
        for (int k = 1; k <= 2; ++k) plant_.SlumpCurves[k].fill(0);
        plant_.finished[4].SN = c.design;
        findSlumpCurves(plant_, c.volume);
        EXPECT_FLOAT_EQ(plant_.SlumpCurves[1][1], c.point) << c.design << "/" << c.volume;
        EXPECT_FLOAT_EQ(plant_.SlumpCurves[2][90], c.point) << c.design << "/" << c.volume;
    }
}

}  // namespace
}  // namespace kelmar
