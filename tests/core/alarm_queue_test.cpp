/*
 * Checks the alarm queue, a string of seven-character entries, and the helpers that raise, find,
 * read and remove entries in it. Judging by the texts, each entry holds source, bin and code as
 * two digits each, followed by a buzzer flag. raiseAlarm refuses an entry whose first six
 * characters are already pending, so the buzzer flag never lets a duplicate in. alarmAt and
 * findAlarm count entries from 1 and give nothing, or 0, when there is no match.
 */
#include "core/alarm_queue.h"

#include <gtest/gtest.h>

namespace kelmar {
namespace {

TEST(AlarmEntry, SevenCharactersOfSourceBinCodeAndBuzzer) {
    // key() is the text without its buzzer flag: the six characters that decide whether an entry
    // is already queued.
    const AlarmEntry zero{5, kAlarmNoBin, kAlarmZeroRange, true};
    EXPECT_EQ(zero.text(), "0500051");
    EXPECT_EQ(zero.key(), "050005");
    const AlarmEntry over{12, 7, kAlarmOverWeigh, false};
    EXPECT_EQ(over.text(), "1207010");
    EXPECT_EQ(AlarmEntry::parse("1207010"), over);
    // Six characters are one short of an entry, so parse gives no value.
    EXPECT_FALSE(AlarmEntry::parse("120701").has_value());
    EXPECT_TRUE((AlarmEntry{kAlarmBeltStopped, 0, 0, true}.isPlantAlarm()));
}

TEST(AlarmQueue, EntriesQueueOnceInOrderAndTheUnknownDesignGoesFirst) {
    std::string queue;
    EXPECT_TRUE(raiseAlarm(queue, {1, 7, kAlarmOverWeigh, true}));
    EXPECT_TRUE(raiseAlarm(queue, {2, 0, kAlarmZeroRange, true}));
    // The same source, bin and code raised a second time returns false and leaves the queue
    // unchanged.
    EXPECT_FALSE(raiseAlarm(queue, {2, 0, kAlarmZeroRange, true}));
    // The buzzer reset silences the first entry in place; it stays pending.
    queue[6] = '0';
    // The buzzer flag of the first entry is now '0', but its key still matches, so raising it
    // again with the buzzer on is refused.
    EXPECT_FALSE(raiseAlarm(queue, {1, 7, kAlarmOverWeigh, true}));
    // This entry goes in front of the older ones, not at the end, as the expected queue shows.
    EXPECT_TRUE(raiseAlarm(queue, {kAlarmUnknownDesign, 0, 0, true}));
    EXPECT_EQ(queue, "2100001" "0107010" "0200051");
    EXPECT_EQ(alarmCount(queue), 3);
    // Position 2 counts from 1 and reads back with the silenced buzzer.
    EXPECT_EQ(alarmAt(queue, 2), (AlarmEntry{1, 7, kAlarmOverWeigh, false}));
    // Only three entries are queued, so position 4 has no value.
    EXPECT_FALSE(alarmAt(queue, 4).has_value());

    // A planning refusal goes in front too, once.
    EXPECT_TRUE(raiseAlarm(queue, {kAlarmNoVolume, kAlarmNoBin, 0, true}));
    EXPECT_FALSE(raiseAlarm(queue, {kAlarmNoVolume, kAlarmNoBin, 0, true}));
    EXPECT_EQ(queue, "2400001" "2100001" "0107010" "0200051");
}

TEST(AlarmQueue, PendingTestMatchesWholeEntriesOnly) {
    std::string queue = "0306011" "1012010";
    // Characters 5..10 read "011101" (scale 1, bin 11, code 01) across the two entries.
    EXPECT_FALSE(alarmPending(queue, 1, 11, kAlarmOverWeigh));
    // Here the match starts on a seven-character boundary, at the second entry.
    EXPECT_TRUE(alarmPending(queue, 10, 12, kAlarmOverWeigh));
    // A bin of nullopt matches any bin and gives the 1-based position. Bin 5 matches nothing and
    // gives 0.
    EXPECT_EQ(findAlarm(queue, 3, std::nullopt, kAlarmOverWeigh), 1);
    EXPECT_EQ(findAlarm(queue, 3, 5, kAlarmOverWeigh), 0);
}

TEST(AlarmQueue, RemovalWhereverTheEntryStands) {
    const std::string full = "0100001" "0200051" "1700001";
    struct Case {
        int source;
        int code;
        int position;
        const char* left;
    };
    const Case cases[] = {
        {1, kAlarmManualMode, 1, "0200051" "1700001"},
        {2, kAlarmZeroRange, 2, "0100001" "1700001"},
        {17, 0, 3, "0100001" "0200051"},
        {3, kAlarmZeroRange, 0, "0100001" "0200051" "1700001"},
    };
    for (const Case& c : cases) {
        std::string queue = full;
        // removeAlarm returns the position the entry held. When nothing matches it returns 0 and
        // leaves the queue as it was.
        EXPECT_EQ(removeAlarm(queue, c.source, 0, c.code), c.position);
        EXPECT_EQ(queue, c.left);
    }
    std::string queue = full;
    // Position 9 lies past the three entries, so nothing is removed.
    removeAlarmAt(queue, 9);
    EXPECT_EQ(queue, full);
}

}  // namespace
}  // namespace kelmar
