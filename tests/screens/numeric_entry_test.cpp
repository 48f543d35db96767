/*
 * Tests readNumericKey, which maps panel key bits to keypad codes, and NumericEntry, the keypad
 * text box. readNumericKey reports a key only on the scan it goes down, with Key set and KeyPrev
 * clear, and returns the first match in a fixed order. NumericEntry takes keys only while open;
 * each key returns an EntryAction, and Commit ends the entry.
 */
#include "screens/numeric_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmar {
namespace {

// The keypad's numeric keys in the order the reader tests them, with their codes.
TEST(NumericKeyReader, MapsEachKeyAndTheFirstPressedWins) {
    // The keys are listed in the reader's test order: row 2 bits 1 to 8, then row 1 bits 5 to 8.
    const struct {
        int row, bit, code;
    } keys[] = {{2, 1, 7}, {2, 2, 4}, {2, 3, 1}, {2, 4, 0}, {2, 5, 8}, {2, 6, kKeyPoint},
                {2, 7, 2}, {2, 8, 5}, {1, 5, 9}, {1, 6, 6}, {1, 7, 3}, {1, 8, kKeyEnter}};
    for (const auto& k : keys) {
        PanelBits panel;
        panel.Key[k.row][k.bit] = 1;
        EXPECT_EQ(readNumericKey(panel), k.code) << "key " << k.row << "." << k.bit;
        panel.KeyPrev[k.row][k.bit] = 1;  // held since the last scan: not pressed again
        EXPECT_EQ(readNumericKey(panel), kKeyNone) << "held key " << k.row << "." << k.bit;
    }

    PanelBits both;
    both.Key[1][8] = 1;  // Enter
    both.Key[2][7] = 1;  // 2, tested before Enter
    EXPECT_EQ(readNumericKey(both), 2);
    // With no key down the reader returns kKeyNone.
    EXPECT_EQ(readNumericKey(PanelBits{}), kKeyNone);
}

struct BoxCase {
    const char* name;
    EntryRules rules;
    std::string opening;
    std::string keys;  // digits, '.' point, '<' erase, 'E' Enter
    std::string text;  // the box's text after the last key
    bool committed;    // the last key committed the box
};

class NumericEntryBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NumericEntryBox, TypesAndCommits) {
    const BoxCase& c = GetParam();
    NumericEntry box(c.rules);
    box.open(c.opening);
    EntryAction last = EntryAction::Ignored;
    for (char k : c.keys) {
        // The test fails if any key follows a commit, so each case's commit must come from its
        // last key.
        ASSERT_NE(last, EntryAction::Commit) << "a key after the commit";
        if (k == '.') last = box.point();
        else if (k == '<') last = box.erase();
        else if (k == 'E') last = box.enter();
        else last = box.digit(k - '0');
    }
    EXPECT_EQ(box.text(), c.text);
    EXPECT_EQ(last == EntryAction::Commit, c.committed);
}

// By the cases below, kPercent takes a point, commits at four characters and adds the point after
// two digits. kDigits3 takes no point and commits at three digits. kPlain takes one point and
// commits on Enter.
const EntryRules kPercent{true, 4, true};
const EntryRules kDigits3{false, 3, false};
const EntryRules kPlain{true, 0, false};

// For example, in ErasedPointCommitsAtFour the box opens with 1 and key 2 gives 12. with the
// automatic point. Erase then takes the point off, and 3 and 4 make 1234, committed at four
// characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericEntryBox,
    ::testing::Values(
        BoxCase{"TwoDigitsBringThePoint", kPercent, "1", "2", "12.", false},
        BoxCase{"DigitAfterThePointCommits", kPercent, "1", "23", "12.3", true},
        BoxCase{"PointTypedByHand", kPercent, "5", ".5", "5.5", true},
        BoxCase{"ErasedPointCommitsAtFour", kPercent, "1", "2<34", "1234", true},
        BoxCase{"SecondPointRefused", kPlain, "1", "..2", "1.2", false},
        BoxCase{"EraseOneCharacterEmpties", kPlain, "7", "<", "", false},
        BoxCase{"EraseOnEmptyStaysEmpty", kPlain, "7", "<<", "", false},
        BoxCase{"EnterCommitsEmpty", kPlain, "7", "<E", "", true},
        BoxCase{"DigitsOnlyBoxRefusesPoint", kDigits3, "4", ".5", "45", false},
        BoxCase{"DigitsOnlyBoxCommitsAtThree", kDigits3, "9", "99", "999", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumericEntryBox, ClosedBoxTakesNothing) {
    NumericEntry box(kPlain);
    EXPECT_EQ(box.digit(3), EntryAction::Ignored);
    EXPECT_EQ(box.enter(), EntryAction::Ignored);
    box.open("3");
    // close() empties the text, and key() then ignores even Enter.
    box.close();
    EXPECT_FALSE(box.isOpen());
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(box.key(kKeyEnter), EntryAction::Ignored);
}

}  // namespace
}  // namespace kelmar
