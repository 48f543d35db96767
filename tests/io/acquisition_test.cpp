/*
 * Checks how scale counts become weights, how bar heights are worked out and how ammeter counts
 * become currents. It then drives a whole Acquisition over a recording card, a test clock and a
 * settings file in a fresh folder. Each fixture test sets counts on the card or values in the
 * Plant and calls acquire, readCounts, readCurrents or a zero command. It then reads back Plant
 * fields, mimic texts, bytes written to the card and the stored offsets text. A SettingsWriter
 * stores the offsets on its own thread, so tests call waitUntilWritten before they read the file.
 */
#include "support/test_clock.h"
#include "io/acquisition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/alarm_queue.h"
#include "core/format.h"
#include "platform/diag_log.h"
#include "screens/io_monitor_model.h"
#include "support/fresh_folder.h"
#include "support/recording_card.h"

namespace kelmar {
namespace {

using testing::RecordingCard;
namespace fs = std::filesystem;

// Long enough for any disk; the writer answers as soon as it has tried.
constexpr std::chrono::seconds kWriteLimit{10};

// Sets only the fields that the weight conversion reads; every other field keeps the default of
// ScaleRecord.
ScaleRecord scaleWith(int pnt, int enkg, float zeroG, double span, float zeroOffset = 0) {
    ScaleRecord s;
    s.Pnt = pnt;
    s.Enkg = enkg;
    s.ZeroG = zeroG;
    s.Span = span;
    s.ZeroOffset = zeroOffset;
    return s;
}

TEST(WeightConversion, CountsBecomeWeightsInTheScalesDivision) {
    struct Case {
        const char* name;
        ScaleRecord scale;
        int count;
        double expected;
    };
    // The expected values follow each count through Span, ZeroG and the division. 1237 × 0.01 =
    // 12.37 kg goes down to 12.0 in 0.5 kg steps (Enkg 5 at one decimal), but shows as 12.4 when
    // the division is 1. (0 − 361) × 0.5 = −180.5 goes down to −185 in whole 5 kg steps, away from
    // zero.
    const Case cases[] = {
        {"12.37 kg in steps of 0.5 kg", scaleWith(1, 5, 0, 0.01), 1237, 12.0},
        {"whole kg in steps of 5", scaleWith(0, 5, 360, 1.0), 1003, 640.0},
        {"two decimals keep 0.29 kg", scaleWith(2, 1, 0, 0.01), 29, 0.29},
        {"a count of 0 weighs below zero, cut down", scaleWith(0, 5, 361, 0.5), 0, -185.0},
        {"the offset is taken off after the division", scaleWith(1, 5, 0, 0.01, 2.5F), 1237, 9.5},
        {"a division of 0 counts as 1", scaleWith(1, 0, 0, 0.01), 1237, 12.4},
        {"halves of the last decimal go away from zero", scaleWith(0, 1, 0, 0.5), 5, 3.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(netWeight(c.scale, c.count), c.expected) << c.name;
    }
}

TEST(BarGauge, FillsInStepsOf15TwipsUpToTheFullScale) {
    struct Case {
        double graphWeight;
        double fullScale;
        int top;
    };
    // A bar is 4575 twips tall and fills in 305 steps of 15. 250 of 1000 is 76.25 steps, kept as
    // 76. 999 is 304.7 steps, which leaves one step of 15 empty. Weights below zero or above the
    // full scale stop at the empty or full end.
    const Case cases[] = {
        {0, 1000, 4575},    {-5, 1000, 4575}, {250, 1000, 4575 - 76 * 15},
        {999, 1000, 15},    {1000, 1000, 0},  {1200, 1000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(barTopTwips(c.graphWeight, c.fullScale), c.top) << c.graphWeight << " of " << c.fullScale;
    }
}

TEST(CurrentChannel, CurrentsAreWholeHalfAmperesNeverNegative) {
    AmmeterChannel ch;
    ch.Zero = 360;
    ch.Factor = 0.1;
    // With Zero 360 and Factor 0.1, 1234 counts are 123.4 A, cut down to the half ampere as 123.0.
    // 1239 counts give 123.5, and 4 counts (0.4 A) give 0. Counts below Zero give 0, not a
    // negative current.
    EXPECT_DOUBLE_EQ(channelAmps(ch, 360 + 1234), 123.0);
    EXPECT_DOUBLE_EQ(channelAmps(ch, 360 + 1239), 123.5);
    EXPECT_DOUBLE_EQ(channelAmps(ch, 365), 0.5);
    EXPECT_DOUBLE_EQ(channelAmps(ch, 364), 0.0);
    EXPECT_DOUBLE_EQ(channelAmps(ch, 100), 0.0);
    // 90 counts of 0.35 A are 31.5 A, although the product lands a hair below it.
    ch.Factor = 0.35;
    EXPECT_DOUBLE_EQ(channelAmps(ch, 360 + 90), 31.5);
}

// Members are built in declaration order, and each one takes only members declared above it. Every
// scale starts at one count per kg, with a full scale of 1000 and a zero range of 3 kg. Every
// ammeter c reads its own channel with a zero of 360 counts, 0.1 A per count and a 150 A limit.
class AcquisitionTest : public ::testing::Test {
protected:
    AcquisitionTest() {
        plant.IoEnabled = 1;
        for (int s = 1; s <= kScaleRows; ++s) {
            plant.scales[s] = scaleWith(0, 1, 0, 1.0);  // count = kg
            plant.scales[s].FuSc = 1000;
            plant.scales[s].GraphRatio = 1;
            plant.scales[s].ZeroRange = 3;
        }
        for (int c = 1; c <= kAmmeterCount; ++c) {
            AmmeterChannel& ch = plant.ammeters[c];
            ch.Zero = 360;
            ch.Factor = 0.1;
            ch.Limit = 150;
            ch.Source = c;
        }
    }

    // Scale s reads analogue channel 2s − 2, so scale 1 uses channel 0 and scale 3 uses channel 4.
    void setCount(int scale, int count) { card.adc[2 * scale - 2] = count; }
    // Row 7 of the panel inputs holds the mode switches of scales 1 to 8; a 1 puts the scale in
    // automatic.
    void setAutomatic(int scale) { plant.panel.In[7][scale] = 1; }

    // One folder per test and process: ctest runs the tests side by side. It is the
    // first member, so it is removed last, once the settings writer below has written
    // what it holds and its thread has ended.
    test::FreshFolder folder_{fs::temp_directory_path() /
                              ("kelmar-acquisition-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name())};
    fs::path dir_ = folder_.path();
    DiagLog log{dir_};
    ScopedDiagLog useLog{log};
    Plant plant;
    RecordingCard card;
    // access is built before the constructor body sets IoEnabled to 1, yet the card is read, so
    // CardAccess sees later changes to plant.IoEnabled.
    CardAccess access{&card, plant.IoEnabled};
    TestClock clock;
    MimicView mimic;
    MainScreenView mainScreen;
    IoImage io{plant, access, clock, mimic, mainScreen};
    SettingsStore settings{dir_ / "settings.ini"};
    SettingsWriter writer{settings};
    Acquisition acq{plant, access, io, mimic, writer};
};

TEST_F(AcquisitionTest, WeightsAndTheirDisplaysComeFromThisScansCounts) {
    plant.scales[1].Pnt = 1;
    plant.scales[1].Span = 0.1;
    plant.scales[1].ZeroOffset = 1.5F;
    setCount(1, 1234);                  // 123.4 kg gross, 121.9 net
    plant.scales[2].GraphRatio = 2;
    setCount(2, 500);                   // half the scale, doubled: a full bar
    plant.scales[3].step = Step::SettleFeed;
    // Scale 1 reads 1234 × 0.1 = 123.4 kg gross, and less the 1.5 kg offset that is 121.9 net.
    // Scale 2 reads 500 kg, times a GraphRatio of 2, which fills the full scale of 1000 and puts
    // its bar top at 0.
    acq.acquire();

    EXPECT_DOUBLE_EQ(plant.Weights[1], 121.9);
    EXPECT_EQ(mimic.scales[1].weight.text, "121.9");
    EXPECT_EQ(mimic.scales[2].barTopTwips, 0);
    EXPECT_EQ(mimic.scales[4].barTopTwips, 4575);
    EXPECT_EQ(mimic.scales[3].number.text, "4.5");
    EXPECT_EQ(mimic.scales[1].number.text, "0");

    plant.ShowGross = true;
    // Once ShowGross is set, convertWeights alone redraws the number as the gross 123.4, with no
    // new acquire.
    acq.convertWeights();
    EXPECT_EQ(mimic.scales[1].number.text, "123.4");
}

TEST_F(AcquisitionTest, AFailedAnalogueReadGivesANegativeWeight) {
    plant.scales[1].ZeroG = 360;
    plant.scales[1].Span = 0.25;
    setCount(1, 2000);
    card.failReads = true;
    acq.acquire();
    // The failed read leaves a count of 0, not 2000, so the weight is (0 − 360) × 0.25 = −90 kg.
    EXPECT_EQ(plant.RawCount[1], 0);
    EXPECT_DOUBLE_EQ(plant.Weights[1], -90.0);
}

TEST_F(AcquisitionTest, AnalogueCountsAreReadOncePerScaleAndShownWhileTheMonitorIsOpen) {
    plant.ScaleCount = 3;
    setCount(3, 0x801);
    acq.readCounts();
    int reads = 0;
    for (const auto& c : card.calls) reads += c.op == "adc" ? 1 : 0;
    // ScaleCount 3 limits readCounts to one ADC call for each of the three scales.
    EXPECT_EQ(reads, 3);
    IoMonitorModel monitor;
    monitor.openFromMainScreen(1);
    monitor.refresh(io);
    // Scale 3's count 0x801 is shown in two rows, bit 1 leftmost: the low byte 0x01 as 10000000
    // and the upper bits 0x8 as 00010000.
    EXPECT_EQ(monitor.cell(1, 5, IoMonitorModel::kInputColumn), "10000000");
    EXPECT_EQ(monitor.cell(1, 6, IoMonitorModel::kInputColumn), "00010000");
}

TEST_F(AcquisitionTest, SlumpComesFromTheMixerCurrentOfChannelOne) {
    plant.ammeters[1].Source = 3;
    plant.AmmeterRaw[3] = 1000;
    acq.readCounts();
    EXPECT_EQ(plant.RawCount[17], 1000);
    // Channel 1 reads AmmeterRaw of its Source 3. The 1000 counts land in RawCount 17, and (1000 −
    // 360) × 0.1 = 64 becomes the slump.
    EXPECT_DOUBLE_EQ(plant.Slump, 64.0);
    EXPECT_EQ(mimic.slump.text, "64.0");
}

TEST_F(AcquisitionTest, OverloadSetsAndClearsTheChannelsBitOfRow14) {
    constexpr int kRow14Offset = 77;
    plant.ammeters[2].AlarmBit = 3;
    plant.AmmeterRaw[2] = 360 + 1505;  // 150.5 A against a limit of 150
    acq.readCurrents();
    // 1865 counts are 150.5 A, over the 150 A limit. So AlarmBit 3 of row 14 is set, and the row
    // goes to offset 77 as the byte 4 (1 << 2).
    EXPECT_EQ(plant.outputImage[14][3], 1);
    EXPECT_EQ(card.written.at(kRow14Offset), 4);
    EXPECT_TRUE(mimic.overloadLamps[2]);
    EXPECT_EQ(mimic.currentLabels[2].text, "150.5");
    EXPECT_FLOAT_EQ(plant.ammeters[2].Amps, 150.5F);
    EXPECT_FLOAT_EQ(plant.ammeters[2].Raw, 1865.0F);

    plant.AmmeterRaw[2] = 360 + 1495;
    // 149.5 A is within the limit again, so the bit is cleared and row 14 is written again as 0.
    acq.readCurrents();
    EXPECT_EQ(plant.outputImage[14][3], 0);
    EXPECT_EQ(card.written.at(kRow14Offset), 0);
    EXPECT_FALSE(mimic.overloadLamps[2]);
}

TEST_F(AcquisitionTest, AChannelWithoutAlarmBitOrWithABadSourceWritesNothing) {
    plant.ammeters[1].Source = 0;   // not a channel of the frame
    plant.ammeters[5].AlarmBit = 0;
    plant.AmmeterRaw[5] = 4000;
    acq.readCurrents();
    EXPECT_TRUE(mimic.overloadLamps[5]);
    // Channel 5 reads (4000 − 360) × 0.1 = 364 A and lights its lamp, but with AlarmBit 0 no byte
    // reaches offset 77. Source 0 leaves channel 1 at 0.0 A.
    EXPECT_EQ(card.written.count(77), 0U);
    EXPECT_EQ(mimic.currentLabels[1].text, "0.0");
}

TEST_F(AcquisitionTest, ZeroTakesInRangeWeightsOfManualScalesAndQueuesTheAlarmOnce) {
    setCount(1, 2);   // manual, within 3 kg
    setCount(2, 4);   // manual, above the range
    setCount(3, 1);   // automatic: left alone
    setAutomatic(3);
    // After the first press scale 1 weighs 0 net. Each later press still returns true, yet the
    // offset stays at 2 kg and the alarm text is queued only once.
    for (int press = 0; press < 3; ++press) {
        acq.acquire();
        EXPECT_TRUE(acq.zero());
    }
    EXPECT_FLOAT_EQ(plant.scales[1].ZeroOffset, 2.0F);
    EXPECT_FLOAT_EQ(plant.scales[2].ZeroOffset, 0.0F);
    EXPECT_FLOAT_EQ(plant.scales[3].ZeroOffset, 0.0F);
    EXPECT_EQ(plant.AlarmQueue, "0200051");
    acq.acquire();
    EXPECT_DOUBLE_EQ(plant.Weights[1], 0.0);
    // The file is read only after the writer reports that it has stored the SpanEd key.
    ASSERT_TRUE(writer.waitUntilWritten(kWriteLimit));
    EXPECT_EQ(settings.get("QuPanel", "SetG", "SpanEd"), plant.settings.Texts[22]);
    // Field 1 of the packed text is six characters wide and holds scale 1's offset.
    EXPECT_EQ(packedValue(plant.settings.Texts[22], 1, 6), 2.0);
}

TEST_F(AcquisitionTest, ZeroCommandsAreRefusedWhileAScaleWorks) {
    setCount(1, 2);
    plant.scales[1].ZeroOffset = 1;
    plant.scales[6].step = Step::Discharging;
    acq.acquire();
    // While scale 6 discharges, both zero commands return false and change no offset, alarm or
    // text.
    EXPECT_FALSE(acq.zero());
    EXPECT_FALSE(acq.zeroReset());
    EXPECT_FLOAT_EQ(plant.scales[1].ZeroOffset, 1.0F);
    EXPECT_TRUE(plant.AlarmQueue.empty());
    EXPECT_TRUE(plant.settings.Texts[22].empty());
    // With nothing queued, the writer reports done at once and no settings file is made.
    EXPECT_TRUE(writer.waitUntilWritten(kWriteLimit));
    EXPECT_FALSE(fs::exists(settings.file()));
}

TEST_F(AcquisitionTest, ZeroResetClearsTheOffsetsOfManualScalesOnly) {
    plant.scales[1].ZeroOffset = 2;
    plant.scales[2].ZeroOffset = 3;
    setAutomatic(2);
    // zeroReset runs without an acquire before it. Scale 2 is automatic and keeps its 3 kg.
    EXPECT_TRUE(acq.zeroReset());
    EXPECT_FLOAT_EQ(plant.scales[1].ZeroOffset, 0.0F);
    EXPECT_FLOAT_EQ(plant.scales[2].ZeroOffset, 3.0F);
    EXPECT_EQ(plant.settings.Texts[22].substr(0, 12), "     0     3");
}

TEST_F(AcquisitionTest, AutomaticZeroAfterDischarge) {
    struct Case {
        const char* name;
        int autoZeroLamp;
        int netTenths;  // net weight in tenths of a kg on a one-decimal scale
        bool zeroed;
        float offset;
    };
    // A net of 3.1 kg or −3.1 kg lies outside the 3 kg ZeroRange. A dead cell's count of 0 is a
    // gross of −10 kg and a net of −10.5 kg. autoZero acts only while lamp row 2 bit 6 is lit.
    const Case cases[] = {
        {"lamp on, within range", 1, 12, true, 1.7F},
        {"lamp on, weight below zero", 1, -20, true, -1.5F},
        {"lamp off", 0, 12, false, 0.5F},
        {"above the range", 1, 31, false, 0.5F},
        {"a dead load cell: the card reads 0", 1, -105, false, 0.5F},
        {"just below the range", 1, -31, false, 0.5F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant.panel.Lamp[2][6] = c.autoZeroLamp;
        // Scale 4 and Texts[22] are reset each round, so no case sees the offset or text left by
        // the one before.
        plant.scales[4] = scaleWith(1, 1, 100, 0.1, 0.5F);
        plant.scales[4].ZeroRange = 3;
        plant.settings.Texts[22].clear();
        // With ZeroG 100 and 0.1 kg per count, this count is a gross of netTenths + 5 tenths. So
        // 12 gives a gross of 1.7 kg, which becomes the new offset, and −20 gives −1.5 kg.
        setCount(4, 100 + c.netTenths + 5);  // gross = net + the 0.5 kg offset
        acq.acquire();
        EXPECT_EQ(acq.autoZero(4), c.zeroed);
        EXPECT_FLOAT_EQ(plant.scales[4].ZeroOffset, c.offset);
        EXPECT_EQ(plant.settings.Texts[22].empty(), !c.zeroed);
    }
}

TEST_F(AcquisitionTest, OffsetsAreStoredInTheirScalesDecimalsSixCharactersEach) {
    plant.ScaleCount = 4;
    plant.scales[1] = scaleWith(0, 1, 0, 1, 2);
    plant.scales[2] = scaleWith(2, 1, 0, 1, -1.25F);
    plant.scales[3] = scaleWith(1, 1, 0, 1, 12.34F);
    plant.scales[4] = scaleWith(2, 1, 0, 1, -123.45F);  // too wide for six characters
    acq.storeZeroOffsets();
    ASSERT_TRUE(writer.waitUntilWritten(kWriteLimit));

    const std::string& text = plant.settings.Texts[22];
    // Sixteen fields of six characters make 96. Fields past ScaleCount 4 hold '0' characters and
    // read back as 0.
    ASSERT_EQ(text.size(), 96U);
    // Each offset uses its own scale's Pnt decimals: 2 gives "     2", −1.25 gives " -1.25", and
    // 12.34 at one decimal gives "  12.3".
    EXPECT_EQ(text.substr(0, 18), "     2 -1.25  12.3");
    EXPECT_EQ(text.substr(24), std::string(72, '0'));
    // −123.45 at two decimals needs seven characters; the stored field reads back as −123.5, with
    // one decimal fewer.
    EXPECT_DOUBLE_EQ(packedValue(text, 4, 6), -123.5) << "the wide offset keeps its magnitude";
    EXPECT_DOUBLE_EQ(packedValue(text, 5, 6), 0.0);

    // A second store opened on the same file reads what the writer put there.
    SettingsStore reopened(settings.file());
    EXPECT_EQ(reopened.get("QuPanel", "SetG", "SpanEd"), text);
}

TEST_F(AcquisitionTest, ARefusingStoreIsLoggedOnceAndTakesTheLatestOffsetsOnceItWorks) {
    const fs::path blocker = dir_ / "not-a-folder";
    std::ofstream(blocker) << "x";
    SettingsStore broken(blocker / "settings.ini");
    SettingsWriter brokenWriter(broken);
    Acquisition failing(plant, access, io, mimic, brokenWriter);
    log.clearRecent();
    auto refusals = [&] {
        int lines = 0;
        for (const std::string& line : log.recent())
            lines += line.find("zero offsets not stored in \"SpanEd\"") != std::string::npos ? 1 : 0;
        return lines;
    };
    // Every press is answered at once and the settings block has the offsets; the store
    // that refuses them is logged once, however often it refuses.
    for (int press = 1; press <= 3; ++press) {
        setCount(1, press);
        failing.acquire();
        ASSERT_TRUE(failing.zero());
        EXPECT_EQ(packedValue(plant.settings.Texts[22], 1, 6), press);
        // Texts[22] already holds this press's offset while the writer reports failure within the
        // limit.
        EXPECT_FALSE(brokenWriter.waitUntilWritten(kWriteLimit));
    }
    EXPECT_EQ(refusals(), 1);

    fs::remove(blocker);
    // With the folder in place, the next press is stored with the latest offset of 5, and no
    // second log line is added.
    fs::create_directory(blocker);
    setCount(1, 5);
    failing.acquire();
    ASSERT_TRUE(failing.zero());
    ASSERT_TRUE(brokenWriter.waitUntilWritten(kWriteLimit));
    EXPECT_EQ(SettingsStore(broken.file()).get("QuPanel", "SetG", "SpanEd"), plant.settings.Texts[22]);
    EXPECT_EQ(packedValue(plant.settings.Texts[22], 1, 6), 5.0);
    EXPECT_EQ(refusals(), 1);
}

}  // namespace
}  // namespace kelmar
