/*
 * Tests the settings block kept as 57 texts in table S. loadSettings reads or creates those texts,
 * unpacks their fixed-width fields into SettingsBlock and into bins, scales, aggregates and the
 * mixer counter, and reads the user store for the installation date, the access codes and the
 * registry values. The pack functions rebuild texts from the fields, shortening or clamping values
 * that do not fit. saveSettings writes the texts back, so a later loadSettings sees the same
 * fields.
 */
#include "config/settings_block.h"

#include <gtest/gtest.h>

#include "config/access_code.h"
#include "platform/mzslpm_schema.h"
#include "config/registry.h"
#include "config/store_fixture.h"
#include "core/format.h"

namespace kelmar {
namespace {

class SettingsBlockTest : public testing::StoreFixture {
protected:
    // Stores the given texts in table S before the load, as an earlier run would have left them.
    void storeTexts(std::initializer_list<std::pair<int, std::string>> texts) {
        auto db = open(kSettingsDbName, settingsDbSchema());
        // Texts not listed here get their defaults at the load, as text 27 shows below.
        for (const auto& [co, text] : texts) {
            ASSERT_TRUE(db.add("S", DbRow{{"Co", static_cast<long long>(co)}, {"Na", text}}));
        }
    }
    std::string registry(const char* key) const { return store_.get(kRegistryApp, kRegistrySection, key); }
};

TEST_F(SettingsBlockTest, FreshInstallationGetsTheDefaultsInTableSMemoryAndTheUserStore) {
    ASSERT_TRUE(loadSettings(plant_, store_, clock_));

    const auto s = rows(kSettingsDbName, settingsDbSchema(), "S");
    // A fresh table gets one row for each of the 57 texts, numbered 1 to 57.
    ASSERT_EQ(s.size(), 57u);
    for (int co = 1; co <= 57; ++co) {
        EXPECT_EQ(s[co - 1].integer("Co"), co);
        // Text 23 is blanked in memory at every start; the table keeps what was stored.
        EXPECT_EQ(s[co - 1].text("Na"), defaultSettingText(co)) << co;
    }
    // Fixed sizes of packed texts: 15 limits of five characters, 100 one-digit options, 35 bin
    // ranges of three characters.
    EXPECT_EQ(defaultSettingText(11).size(), 75u);
    EXPECT_EQ(defaultSettingText(12).size(), 100u);
    EXPECT_EQ(defaultSettingText(13).size(), 100u);
    EXPECT_EQ(defaultSettingText(15).size(), 105u);
    EXPECT_EQ(defaultSettingText(41).size(), 58u);
    EXPECT_EQ(defaultSettingText(24), "");

    const SettingsBlock& b = plant_.settings;
    const float limits[] = {40, 6, 50, 5, 25, 10, 0, 100, 20, 0, 0, 0, 0, 0, 0.6f};
    for (int i = 1; i <= 15; ++i) EXPECT_FLOAT_EQ(b.Limits[i], limits[i - 1]) << i;
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(b.Timers[i], 0);
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(b.SmallInts[i], 50);
    for (int i : {1, 2, 5, 6, 7, 10, 12, 13, 14, 15, 19, 20, 83, 84}) EXPECT_EQ(b.Options[i], 1) << i;
    for (int i : {11, 16, 18, 21, 24, 74, 75, 81, 85, 93, 95, 100}) EXPECT_EQ(b.Options[i], 0) << i;
    const int ports[] = {1, 3, 4};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(b.PortNo[k], ports[k - 1]);
        EXPECT_EQ(b.PortSetting[k], "9600,n,8,1");
    }
    // The tolerances start equal to the ranges: PlusTol 2.0 like OverRange and MinusTol 0.9 like
    // UnderRange.
    EXPECT_FLOAT_EQ(plant_.bins[1].OverRange, 2.0f);
    EXPECT_FLOAT_EQ(plant_.bins[11].UnderRange, 0.9f);
    EXPECT_FLOAT_EQ(plant_.bins[35].PlusTol, 2.0f);
    EXPECT_FLOAT_EQ(plant_.bins[20].MinusTol, 0.9f);
    EXPECT_EQ(b.SlumpSettings[1], 983);
    EXPECT_EQ(b.SlumpSettings[2], 200);
    EXPECT_EQ(b.SlumpSettings[3], 20);
    EXPECT_EQ(b.SlumpSettings[4], 50);
    // The factor is rounded to ten decimals.
    EXPECT_DOUBLE_EQ(b.SlumpFactor, roundDecimals(200.0 / 3112.0, 10));
    EXPECT_EQ(b.Texts[39], "0000000000000000");
    EXPECT_EQ(b.Texts[40], std::string(30, ' '));
    EXPECT_EQ(b.Texts[23], " ");
    EXPECT_EQ(plant_.MixerRunSeconds, 0);
    EXPECT_EQ(plant_.scales[1].ZeroOffset, 0);

    // The user store: today's installation date, and the calibration codes only as hashes.
    EXPECT_EQ(b.SetupDate, "2026-03-05");
    EXPECT_EQ(registry("SetupDate"), "2026-03-05");
    // Both calibration codes are stored only as hashes, yet the default code still opens.
    EXPECT_TRUE(isHashedCode(registry("BunPass")));
    EXPECT_TRUE(isHashedCode(registry("MasterPass")));
    EXPECT_TRUE(checkAccessCode(store_, "6392"));
    EXPECT_EQ(plant_.PrintLineCount, 0);
    EXPECT_EQ(plant_.panel.Lamp[1][1], 0);
}

TEST_F(SettingsBlockTest, StoredTextsAreUnpackedWithTheStartUpRules) {
    std::string options = defaultSettingText(12);
    // Option 7 is stored as '0' and options 75, 76, 93, 95, 96 and 86 as '1', to see which ones
    // the load overrides.
    for (int i : {7}) options[i - 1] = '0';
    for (int i : {75, 76, 93, 95, 96, 86}) options[i - 1] = '1';
    options[1] = '4';  // a print column spacing digit
    // Each port takes a two-digit number and an 18-character setting; the third port has only its
    // number.
    std::string ports = "02 4800,e,7,2       " + std::string("10115200,n,8,1      ") + "03";
    storeTexts({{1, "  1.5 017.0"},
                {2, "012345"},
                {11, "00030000060000500005000250001000007000900000300000000000000000000000001.5"},
                {12, options},
                {13, ports},
                {14, "3723.5"},
                {15, "1.52.5" + std::string(99, ' ')},
                {19, "  1.5  2.5" + std::string(20, ' ') + "  6.5"},
                {20, "12.5" + std::string(16, ' ') + " 3.0"},
                {22, "  12.5   -3                                                   4.0   4.0"},
                {23, "old text"},
                {25, "001000000150000010000080"},
                {26, "   "},
                {39, " 101"},
                {40, "abc"},
                {54, ""}});
    ASSERT_TRUE(loadSettings(plant_, store_, clock_));
    const SettingsBlock& b = plant_.settings;

    // Text 1 holds five-character timers, "  1.5" and "017.0".
    EXPECT_FLOAT_EQ(b.Timers[1], 1.5f);
    EXPECT_FLOAT_EQ(b.Timers[2], 17);
    EXPECT_EQ(b.Timers[3], 0);  // past the end of the text
    // Text 2 holds three-digit integers, "012" and "345".
    EXPECT_EQ(b.SmallInts[1], 12);
    EXPECT_EQ(b.SmallInts[2], 345);
    EXPECT_EQ(b.SmallInts[3], 0);
    // Text 11 gives 30 for limit 1 and 7 for limit 7; its last field, "001.5", is limit 15.
    EXPECT_EQ(b.Limits[1], 30);
    EXPECT_EQ(b.Limits[7], 7);
    EXPECT_EQ(b.Limits[9], 5);  // a waiting time of 3 minutes starts as 5
    EXPECT_FLOAT_EQ(b.Limits[15], 1.5f);
    EXPECT_EQ(b.Options[2], 4);
    // Option 7 reads 1 although '0' was stored, while 75, 76, 93 and 96 read 0 although '1' was
    // stored.
    EXPECT_EQ(b.Options[7], 1);
    for (int i : {75, 76, 93, 96}) EXPECT_EQ(b.Options[i], 0) << i;
    EXPECT_EQ(b.Options[95], 1);  // cleared by the start-up itself, not by the settings load
    EXPECT_EQ(b.Options[86], 1);
    EXPECT_EQ(b.PortNo[1], 2);
    // Settings are trimmed, so " 4800,e,7,2       " becomes "4800,e,7,2".
    EXPECT_EQ(b.PortSetting[1], "4800,e,7,2");
    EXPECT_EQ(b.PortNo[2], 10);
    EXPECT_EQ(b.PortSetting[2], "115200,n,8,1");
    EXPECT_EQ(b.PortNo[3], 3);
    EXPECT_EQ(b.PortSetting[3], "");
    EXPECT_DOUBLE_EQ(plant_.MixerRunSeconds, 3723.5);
    // Text 15 uses three characters per bin; the blank third field reads 0, and PlusTol follows
    // OverRange.
    EXPECT_FLOAT_EQ(plant_.bins[1].OverRange, 1.5f);
    EXPECT_FLOAT_EQ(plant_.bins[2].OverRange, 2.5f);
    EXPECT_FLOAT_EQ(plant_.bins[2].PlusTol, 2.5f);
    EXPECT_EQ(plant_.bins[3].OverRange, 0);
    // Text 19 holds five-character moistures; "  6.5" in the seventh field is sand 2.
    EXPECT_FLOAT_EQ(plant_.aggregates.GravelMoisture[1], 1.5f);
    EXPECT_FLOAT_EQ(plant_.aggregates.GravelMoisture[2], 2.5f);
    EXPECT_FLOAT_EQ(plant_.aggregates.SandMoisture[2], 6.5f);
    // Text 20 uses four characters, and " 3.0" as its sixth field becomes gravel 2 of
    // GravelGrading; the copy is not filled from it.
    EXPECT_FLOAT_EQ(plant_.aggregates.GravelGrading[1][1], 12.5f);
    EXPECT_FLOAT_EQ(plant_.aggregates.GravelGrading[2][1], 3.0f);
    EXPECT_EQ(plant_.aggregates.GravelGradingCopy[1][1], 0);
    EXPECT_FLOAT_EQ(plant_.scales[1].ZeroOffset, 12.5f);
    EXPECT_FLOAT_EQ(plant_.scales[2].ZeroOffset, -3);
    EXPECT_FLOAT_EQ(plant_.scales[8].ZeroOffset, 0);
    EXPECT_EQ(plant_.scales[11].ZeroOffset, 0);  // beyond ScaleCount
    // Blank texts, stored as "   " or empty, read as a single space, and text 23 is blanked
    // whatever was stored.
    EXPECT_EQ(b.Texts[23], " ");
    EXPECT_EQ(b.Texts[26], " ");
    EXPECT_EQ(b.Texts[54], " ");
    EXPECT_EQ(b.Texts[27], "SPARE2");
    // Text 40 is padded with spaces to 30 characters.
    EXPECT_EQ(b.Texts[40], "abc" + std::string(27, ' '));
    // Text 25 has six-digit fields: 001000, 000150, 000010 and 000080.
    EXPECT_EQ(b.SlumpSettings[1], 1000);
    EXPECT_EQ(b.SlumpSettings[2], 150);
    EXPECT_EQ(b.SlumpSettings[4], 80);
    EXPECT_DOUBLE_EQ(b.SlumpFactor, roundDecimals(150.0 / 3095.0, 10));
}

TEST_F(SettingsBlockTest, FreeFallLearningDigitsPerScale) {
    const struct {
        const char* stored;
        const char* text;
    } cases[] = {
        {"101", "1010000000000000"},
        {"  11  ", "1100000000000000"},
        {"11111111111111110101", "1111111111111111"},
        {" ", "0000000000000000"},
        {"1x1", "1x10000000000000"},
    };
    for (const auto& c : cases) {
        // Text 39 holds one digit per scale: blanks around it are dropped, the rest is padded with
        // '0' and cut to 16 characters, and a scale learns only where its digit is '1', so 'x'
        // gives 0.
        plant_.settings.Texts[39] = c.stored;
        unpackSettings(plant_);
        EXPECT_EQ(plant_.settings.Texts[39], c.text) << c.stored;
        for (int n = 1; n <= 16; ++n) {
            EXPECT_EQ(plant_.scales[n].AutoNak, c.text[n - 1] == '1' ? 1 : 0) << c.stored << " scale " << n;
        }
    }
}

TEST_F(SettingsBlockTest, PackedTextsSaveAndLoadBackUnchanged) {
    ASSERT_TRUE(loadSettings(plant_, store_, clock_));
    SettingsBlock& b = plant_.settings;
    for (int i = 1; i <= 20; ++i) b.Timers[i] = static_cast<float>(i) * 1.5f;
    // 999.9 still fits five characters with its decimal.
    b.Timers[20] = 999.9f;
    for (int i = 1; i <= 14; ++i) b.Limits[i] = static_cast<float>(i * 7);
    b.Limits[15] = 0.8f;
    b.Options[99] = 1;
    // 9 is the largest value a one-digit option field holds.
    b.Options[3] = 9;
    for (int bin = 1; bin <= 35; ++bin) {
        plant_.bins[bin].OverRange = 0.1f * static_cast<float>(bin % 10);
        plant_.bins[bin].UnderRange = 9.9f;
        plant_.bins[bin].PlusTol = 5.0f;
    }
    plant_.scales[1].Pnt = 0;
    plant_.scales[1].ZeroOffset = 12;
    plant_.scales[2].Pnt = 1;
    plant_.scales[2].ZeroOffset = -3.5f;
    plant_.scales[3].Pnt = 2;
    plant_.scales[3].ZeroOffset = 0.25f;
    plant_.MixerRunSeconds = 86400.4;
    packTimers(plant_);
    packLimits(plant_);
    packOptions(plant_);
    packBinRanges(plant_);
    // Also writes text 22 to the user store under SpanEd, which is why it returns a status.
    ASSERT_TRUE(packZeroOffsets(plant_, store_));
    packMixerRunSeconds(plant_);
    b.Texts[3] = "믹서 냉각수";
    b.Texts[26] = "골재 SPARE";
    EXPECT_EQ(b.Texts[1].size(), 100u);
    EXPECT_EQ(b.Texts[11].size(), 75u);
    EXPECT_EQ(b.Texts[15].size(), 105u);
    // Scales 4..8 are whole-kg scales at 0; scales beyond ScaleCount are zeros.
    EXPECT_EQ(b.Texts[22], "    12  -3.5  0.25     0     0     0     0     0" + std::string(48, '0'));
    EXPECT_EQ(store_.get(kRegistryApp, kRegistrySection, "SpanEd"), b.Texts[22]);
    // The mixer counter is written as whole seconds, so 86400.4 becomes "86400".
    EXPECT_EQ(b.Texts[14], "86400");
    ASSERT_TRUE(saveSettings(plant_));

    Plant back;
    back.DataPath = plant_.DataPath;
    ASSERT_TRUE(loadSettings(back, store_, clock_));
    const SettingsBlock& r = back.settings;
    for (int n = 1; n <= 57; ++n) EXPECT_EQ(r.Texts[n], b.Texts[n]) << n;
    for (int i = 1; i <= 20; ++i) EXPECT_FLOAT_EQ(r.Timers[i], b.Timers[i]) << i;
    for (int i = 1; i <= 15; ++i) EXPECT_FLOAT_EQ(r.Limits[i], b.Limits[i]) << i;
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(r.Options[i], b.Options[i]) << i;
    for (int bin = 1; bin <= 35; ++bin) {
        EXPECT_FLOAT_EQ(back.bins[bin].OverRange, plant_.bins[bin].OverRange) << bin;
        EXPECT_FLOAT_EQ(back.bins[bin].UnderRange, 9.9f);
        // The tolerances follow the ranges at every start; text 17 keeps the saved 5.0.
        EXPECT_FLOAT_EQ(back.bins[bin].PlusTol, back.bins[bin].OverRange);
    }
    // Bin 35's three-character field in text 17 still reads 5.0.
    EXPECT_EQ(packedValue(r.Texts[17], 35, 3), 5.0);
    EXPECT_FLOAT_EQ(back.scales[1].ZeroOffset, 12);
    EXPECT_FLOAT_EQ(back.scales[2].ZeroOffset, -3.5f);
    EXPECT_FLOAT_EQ(back.scales[3].ZeroOffset, 0.25f);
    // Only the whole seconds come back.
    EXPECT_EQ(back.MixerRunSeconds, 86400);
}

TEST_F(SettingsBlockTest, ValuesTooWideForTheirFieldsKeepTheirSizeAndLaterFieldsTheirPlace) {
    // Each case widens one value beyond its field: 12.5 loses its decimal as " 13", 1234.5 becomes
    // "01235", 123456 is clamped to 99999 and option 12 to 9, and each change is logged with its
    // text number.
    const struct {
        const char* name;
        void (*set)(Plant&);
        void (*pack)(Plant&);
        int text;
        int width;
        int index;
        const char* field;
    } cases[] = {
        {"bin range of 10 % or more", [](Plant& p) { p.bins[4].OverRange = 12.5f; }, packBinRanges, 15, 3, 4, " 13"},
        {"timer of 1000 s", [](Plant& p) { p.settings.Timers[2] = 1234.5f; }, packTimers, 1, 5, 2, "01235"},
        {"limit of six digits", [](Plant& p) { p.settings.Limits[3] = 123456; }, packLimits, 11, 5, 3, "99999"},
        {"option above 9", [](Plant& p) { p.settings.Options[5] = 12; }, packOptions, 12, 1, 5, "9"},
    };
    for (const auto& c : cases) {
        Plant p;
        // Starts from the default texts unpacked, as a fresh start would.
        for (int n = 1; n <= 57; ++n) p.settings.Texts[n] = defaultSettingText(n);
        unpackSettings(p);
        // Gives each following field a known value, to prove the wide value did not shift it.
        p.bins[5].OverRange = 3.5f;
        p.settings.Timers[3] = 7;
        p.settings.Limits[4] = 8;
        p.settings.Options[6] = 1;
        log_.clearRecent();
        c.set(p);
        c.pack(p);
        const std::string& text = p.settings.Texts[c.text];
        EXPECT_EQ(packedField(text, c.index, c.width), c.field) << c.name;
        EXPECT_TRUE(logged("setting text " + std::to_string(c.text))) << c.name;
        // The next field is where it belongs.
        const double next = packedValue(text, c.index + 1, c.width);
        // The neighbour expected per text: 3.5 for bin 5, 7 for timer 3, 8 for limit 4 or 1 for
        // option 6.
        EXPECT_EQ(next, c.text == 15 ? 3.5 : c.text == 1 ? 7 : c.text == 11 ? 8 : 1) << c.name;
    }
}

TEST_F(SettingsBlockTest, DamagedSettingsFileKeepsTheDefaultsAndIsRepairedForTheNextStart) {
    storeTexts({{11, "00099"}});
    // Corrupts the settings file after the text "00099" was stored.
    damage(kSettingsDbName);
    EXPECT_FALSE(loadSettings(plant_, store_, clock_));
    EXPECT_TRUE(hasDamagedCopy(kSettingsDbName));
    // The failed load still unpacks the defaults, so limit 1 is 40, not the stored 99.
    EXPECT_EQ(plant_.settings.Limits[1], 40);  // the defaults, unpacked
    EXPECT_EQ(plant_.settings.Options[84], 1);
    EXPECT_TRUE(checkAccessCode(store_, "6392"));  // the user store is read all the same

    // Packing and saving a changed limit writes to the repaired file, which the next load reads
    // back.
    plant_.settings.Limits[1] = 45;
    packLimits(plant_);
    ASSERT_TRUE(saveSettings(plant_));
    Plant back;
    back.DataPath = plant_.DataPath;
    ASSERT_TRUE(loadSettings(back, store_, clock_));
    EXPECT_EQ(back.settings.Limits[1], 45);
}

}  // namespace
}  // namespace kelmar
