/*
 * Checks how IoImage moves the Plant's panel and output images between the card and the screens.
 * Output rows and keypad lamp rows each go out as one byte at a fixed card offset and reach the
 * I/O monitor only once written. scanInputs reads input rows and keys into plant.panel. It also
 * times special inputs against the test clock before setting row 13, and acts on lamp and
 * indicator bits only on their edges.
 */
#include "support/test_clock.h"
#include "io/io_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/diag_log.h"
#include "screens/io_monitor_model.h"
#include "support/recording_card.h"

namespace kelmar {
namespace {

using testing::CardCall;
using testing::RecordingCard;

// Output row r lies at offset 63 + r, so row 13 is at 76; input row 8 is read at 71 in the same
// way.
constexpr int kRow13Offset = 76;
constexpr int kRow8Offset = 71;

class IoImageTest : public ::testing::Test {
protected:
    IoImageTest() { plant.IoEnabled = 1; }

    // Keeps the writes to one offset in the order they were made.
    std::vector<CardCall> writesTo(int offset) const {
        std::vector<CardCall> out;
        for (const CardCall& c : card.calls) {
            if (c.op == "write" && c.offset == offset) out.push_back(c);
        }
        return out;
    }

    DiagLog log{std::filesystem::path()};  // kept in memory: a failing port is logged
    ScopedDiagLog useLog{log};
    Plant plant;
    RecordingCard card;
    CardAccess access{&card, plant.IoEnabled};
    TestClock clock{DateTime{2026, 12, 12, 8, 0, 0, 0}};
    MimicView mimic;
    MainScreenView mainScreen;
    IoImage io{plant, access, clock, mimic, mainScreen};
    IoMonitorModel monitor;

    // The I/O monitor opened on the main screen, reading the image as it stands.
    const IoMonitorModel& shownMonitor() {
        monitor.openFromMainScreen(1);
        monitor.refresh(io);
        return monitor;
    }
};

TEST_F(IoImageTest, OutputRowsGoToTheirOffsetsAsOneByteAndShowOnTheMonitor) {
    struct Case {
        int row;
        std::vector<int> bitsOn;
        int offset;
        int byte;
        const char* text;
    };
    // Rows 1 to 16 go to 63 + row and rows 17 to 32 go to 111 + row. Bit n is 1 << (n − 1), so
    // bits 1 and 8 make 129, and the monitor shows bit 1 leftmost.
    const Case cases[] = {
        {1, {1, 8}, 64, 129, "10000001"},
        {16, {}, 79, 0, "00000000"},
        {17, {2, 3}, 128, 6, "01100000"},
        {32, {1, 2, 3, 4, 5, 6, 7, 8}, 143, 255, "11111111"},
    };
    for (const Case& c : cases) {
        for (int bit : c.bitsOn) plant.outputImage[c.row][bit] = 1;
        // Calls are cleared before each row so each case sees only its own write; bits set by
        // earlier cases stay in the image.
        card.calls.clear();
        io.Io192OutPut(c.row);
        const std::vector<CardCall> expected{{"write", c.offset, c.byte, kModeNormal}};
        EXPECT_EQ(card.calls, expected) << "row " << c.row;
        EXPECT_EQ(shownMonitor().cell(3, c.row, IoMonitorModel::kOutputColumn), c.text) << "row " << c.row;
    }
}

TEST_F(IoImageTest, WritersDoNothingWhileTheCardIsDisabled) {
    plant.IoEnabled = 0;
    plant.outputImage[1][1] = 1;
    plant.panel.Lamp[1][1] = 1;
    io.Io192OutPut(1);
    io.TenKeyLedOutPut(1);
    EXPECT_TRUE(card.calls.empty());
    // The monitor shows a row only once it is written, so with the card disabled the row stays
    // blank.
    EXPECT_EQ(shownMonitor().cell(3, 1, IoMonitorModel::kOutputColumn), "00000000");
    EXPECT_EQ(shownMonitor().cell(4, 1, IoMonitorModel::kOutputColumn), "00000000");
}

TEST_F(IoImageTest, LampRowsGoToTheKeypadAndToTheMonitorOnlyWhileItIsShown) {
    plant.panel.Lamp[2][6] = 1;
    io.TenKeyLedOutPut(2);
    // Lamp row 2 goes to offset 95 + 2 = 97, and bit 6 is 32.
    EXPECT_EQ(card.written.at(97), 32);
    monitor.refresh(io);
    EXPECT_EQ(monitor.cell(4, 2, IoMonitorModel::kOutputColumn), "00000000") << "a closed monitor reads nothing";

    EXPECT_EQ(shownMonitor().cell(4, 2, IoMonitorModel::kOutputColumn), "00000100")
        << "opened, it shows the row written before it opened";
}

TEST_F(IoImageTest, InputScanFillsInputsAndKeysAndKeepsTheImageOfAPortThatFails) {
    card.inputs[64] = 0x81;
    card.inputs[70] = 0x0F;
    card.inputs[96] = 0x02;
    card.inputs[100] = 0x80;
    // Input rows are read at 63 + row and key rows at 95 + row. So 0x0F at 70 sets row 7 bits 1 to
    // 4, and 0x80 at 100 sets key row 5 bit 8.
    io.scanInputs();
    EXPECT_EQ(plant.panel.In[1][1], 1);
    EXPECT_EQ(plant.panel.In[1][8], 1);
    EXPECT_EQ(plant.panel.In[1][2], 0);
    EXPECT_EQ(plant.panel.In[7][4], 1);
    EXPECT_EQ(plant.panel.Key[1][2], 1);
    EXPECT_EQ(plant.panel.Key[5][8], 1);
    EXPECT_EQ(shownMonitor().cell(3, 1, IoMonitorModel::kInputColumn), "10000001");
    EXPECT_EQ(shownMonitor().cell(4, 5, IoMonitorModel::kInputColumn), "00000001");

    card.inputs[64] = 0;
    card.failReads = true;
    // With reads failing, row 1 keeps its 1 although the card now holds 0.
    io.scanInputs();
    EXPECT_EQ(plant.panel.In[1][1], 1) << "a port that cannot be read keeps its last image";
    EXPECT_EQ(plant.panel.Key[5][8], 1);
}

TEST_F(IoImageTest, SpecialInputReachesRow13OnlyAfterItsOnDelay) {
    // Input 1 is row 8 bit 8, input 2 row 8 bit 7; each drives its own bit of row 13.
    struct Case {
        const char* name;
        int input;
        DateTime start;
        float delayS;
        double holdS;
        bool setWhileHeld;
    };
    // Each case builds its own Plant and clock so its start time and delay are its own. The bit is
    // set once the input has been held for at least Timers[input] seconds: 1.9 s of a 2 s delay is
    // too short and 2.0 s is enough. A start at 23:59:59.5 still counts 2 s across midnight.
    const Case cases[] = {
        {"shorter than the delay", 1, {2026, 12, 12, 8, 0, 0, 0}, 2.0F, 1.9, false},
        {"exactly the delay", 1, {2026, 12, 12, 8, 0, 0, 0}, 2.0F, 2.0, true},
        {"input 2 on its own delay", 2, {2026, 12, 12, 8, 0, 0, 0}, 5.0F, 5.5, true},
        {"across midnight", 1, {2026, 12, 12, 23, 59, 59, 500}, 2.0F, 2.0, true},
        {"no delay", 2, {2026, 12, 12, 8, 0, 0, 0}, 0.0F, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plant p;
        p.IoEnabled = 1;
        p.settings.Timers[c.input] = c.delayS;
        RecordingCard rc;
        CardAccess ca(&rc, p.IoEnabled);
        TestClock vc(c.start);
        MimicView m;
        MainScreenView ms;
        IoImage image(p, ca, vc, m, ms);
        const int mask = c.input == 1 ? 0x80 : 0x40;

        rc.inputs[kRow8Offset] = mask;
        image.scanInputs();
        vc.advance(c.holdS);
        image.scanInputs();
        EXPECT_EQ(p.outputImage[13][c.input], c.setWhileHeld ? 1 : 0);
        // written holds row 13's offset only if the row was sent, and then its last byte: 1 for
        // input 1, 2 for input 2.
        EXPECT_EQ(rc.written.count(kRow13Offset) == 1, c.setWhileHeld);
        if (c.setWhileHeld) {
            EXPECT_EQ(rc.written.at(kRow13Offset), c.input == 1 ? 1 : 2);
        }

        // Releasing clears the bit and writes the row, set or not.
        rc.inputs[kRow8Offset] = 0;
        image.scanInputs();
        EXPECT_EQ(p.outputImage[13][c.input], 0);
        ASSERT_EQ(rc.written.count(kRow13Offset), 1U);
        EXPECT_EQ(rc.written.at(kRow13Offset), 0);
    }
}

TEST_F(IoImageTest, ARenewedPressRestartsTheOnDelay) {
    plant.settings.Timers[1] = 2.0F;
    card.inputs[kRow8Offset] = 0x80;
    io.scanInputs();
    clock.advance(1.5);
    card.inputs[kRow8Offset] = 0;
    // Releasing before the delay runs out drops the timing, so the next press starts again from
    // zero.
    io.scanInputs();
    card.inputs[kRow8Offset] = 0x80;
    io.scanInputs();
    clock.advance(1.5);  // 3 s since the first press, 1.5 s since the second
    io.scanInputs();
    EXPECT_EQ(plant.outputImage[13][1], 0);
    clock.advance(0.5);
    io.scanInputs();
    // Two seconds after the second press, the bit is set.
    EXPECT_EQ(plant.outputImage[13][1], 1);
}

TEST_F(IoImageTest, SpecialInputsThreeAndFourShowTheirPicturesOnEdgesOnly) {
    card.inputs[kRow8Offset] = 0x20 | 0x10;  // inputs 3 and 4
    io.scanInputs();
    EXPECT_TRUE(mimic.indicatorPicture);
    EXPECT_TRUE(mainScreen.indicatorPicture);

    // Held: nothing is done again, so a picture hidden meanwhile stays hidden.
    mimic.indicatorPicture = false;
    io.scanInputs();
    EXPECT_FALSE(mimic.indicatorPicture);

    // When input 3 is dropped and input 4 is held, the main screen picture stays; when input 4 is
    // released too, it goes.
    card.inputs[kRow8Offset] = 0x10;
    io.scanInputs();
    EXPECT_TRUE(mainScreen.indicatorPicture);
    card.inputs[kRow8Offset] = 0;
    io.scanInputs();
    EXPECT_FALSE(mainScreen.indicatorPicture);
}

TEST_F(IoImageTest, PlantLampsFollowTheLampPointsInUseOnTheirEdges) {
    plant.MaterialCount = 3;
    plant.ScaleCount = 2;
    card.inputs[64] = 0xFF;         // points 1..8: only the 3 materials have lamps in use
    card.inputs[66] = 0x07;         // points 25..27: only scales 1 and 2
    card.inputs[67] = 0x02 | 0x80;  // row 4 bits 2 and 8: points 41 and 44
    card.inputs[69] = 0x08;         // row 6 bit 4: point 33, no lamp in use
    io.scanInputs();
    // Only points with a lamp in use light up, yet lampPoint keeps every point it read, as 8 and
    // 33 show.
    for (int n = 1; n <= kLampPointCount; ++n) {
        const bool expected = n <= 3 || n == 25 || n == 26 || n == 41 || n == 44;
        EXPECT_EQ(mimic.plantLamps[n], expected) << "lamp " << n;
    }
    EXPECT_EQ(io.lampPoint(8), 1);
    EXPECT_EQ(io.lampPoint(33), 1);

    mimic.plantLamps[41] = false;  // an edge acts once
    io.scanInputs();
    EXPECT_FALSE(mimic.plantLamps[41]);

    // Clearing bit 8 of row 4 puts lamp 44 out; lamp 1 is still held and is left alone.
    card.inputs[67] = 0x02;
    io.scanInputs();
    EXPECT_FALSE(mimic.plantLamps[44]);
    EXPECT_TRUE(mimic.plantLamps[1]);
}

TEST_F(IoImageTest, IndicatorBitsDriveTheMainScreenLamps) {
    card.inputs[72] = 0x03;  // bits 1 and 2
    card.inputs[79] = 0xE0;  // bits 62..64: no lamps of their own
    card.inputs[78] = 0x10;  // bit 53
    io.scanInputs();
    const auto& lamps = mainScreen.indicatorLamps;
    // Row r bit b is indicator bit 8(r − 9) + b, so row 15 bit 5 is bit 53 and row 16 bits 6 to 8
    // are bits 62 to 64. Lamps 0 and 65 light as well when bits 1 and 2 are set.
    EXPECT_TRUE(lamps[0] && lamps[1] && lamps[2] && lamps[65] && lamps[53]);
    EXPECT_FALSE(lamps[62] || lamps[63] || lamps[64]);
    EXPECT_EQ(io.indicatorBit(64), 1);
    EXPECT_EQ(shownMonitor().cell(3, 9, IoMonitorModel::kInputColumn), "11000000");
    EXPECT_EQ(shownMonitor().cell(3, 16, IoMonitorModel::kInputColumn), "00000111");

    card.inputs[72] = 0x01;
    io.scanInputs();
    // With bit 2 gone, lamps 2 and 65 go out and lamps 0 and 1 stay on.
    EXPECT_TRUE(lamps[0] && lamps[1]);
    EXPECT_FALSE(lamps[2] || lamps[65]);
}

TEST(ScaleModeSwitch, ReadsTheSwitchOfEachScale) {
    Plant plant;
    plant.panel.In[7][3] = 1;
    plant.panel.In[8][2] = 1;
    // Scale s up to 8 reads row 7 bit s. Scale 10 reads row 8 bit 2, so scales past 8 read bit s −
    // 8 of row 8.
    EXPECT_TRUE(scaleInAutomatic(plant, 3));
    EXPECT_FALSE(scaleInAutomatic(plant, 4));
    EXPECT_TRUE(scaleInAutomatic(plant, 10));
    EXPECT_FALSE(scaleInAutomatic(plant, 9));
    EXPECT_TRUE(scaleInAutomatic(plant, 14)) << "no switch is wired for scales 13..16";
}

}  // namespace
}  // namespace kelmar
