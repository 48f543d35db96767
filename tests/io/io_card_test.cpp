/*
 * Checks that CardAccess calls the card only while IoEnabled is exactly 1, masks what it writes
 * and reads, and turns failed reads into 0 or no value.
 */
#include "io/io_card.h"

#include <gtest/gtest.h>

#include "support/recording_card.h"

namespace kelmar {
namespace {

using testing::RecordingCard;

TEST(CardAccess, MakesNoCallUnlessTheCardIsEnabled) {
    // 0, 2 and −1 all disable the card: no call is made, readByte gives no value and readAdc gives
    // 0.
    for (int enabledValue : {0, 2, -1}) {
        RecordingCard card;
        int ioEnabled = enabledValue;
        CardAccess access(&card, ioEnabled);
        access.initialize();
        access.writeByte(64, 1);
        EXPECT_FALSE(access.readByte(64).has_value());
        EXPECT_EQ(access.readAdc(0), 0);
        EXPECT_TRUE(card.calls.empty()) << "IoEnabled " << enabledValue;
    }
}

TEST(CardAccess, PassesOffsetsValuesAndModes) {
    RecordingCard card;
    int ioEnabled = 1;
    CardAccess access(&card, ioEnabled);
    access.initialize();
    access.writeByte(40, 0, kModeClear);
    access.writeByte(129, 0x181);  // only the low byte reaches the port
    card.inputs[96] = 0x1A5;
    card.adc[2] = 0x1FFF;
    EXPECT_EQ(access.readByte(96), 0xA5);
    EXPECT_EQ(access.readAdc(2), 0xFFF);
    // Writes keep the low byte, byte reads keep 8 bits and ADC reads keep 12 bits; each call
    // records the mode passed to the card.
    const std::vector<testing::CardCall> expected{
        {"init", 0, 0, 0}, {"write", 40, 0, 10}, {"write", 129, 0x81, 120},
        {"read", 96, 0, 120}, {"adc", 2, 0, 120}};
    EXPECT_EQ(card.calls, expected);
}

TEST(CardAccess, AFailedAnalogueReadGivesZeroAndAFailedDigitalReadNoValue) {
    RecordingCard card;
    card.failReads = true;
    card.adc[0] = 2000;
    int ioEnabled = 1;
    CardAccess access(&card, ioEnabled);
    EXPECT_EQ(access.readAdc(0), 0);
    EXPECT_FALSE(access.readByte(64).has_value());
}

}  // namespace
}  // namespace kelmar
