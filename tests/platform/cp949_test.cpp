/*
 * Pins down the conversion between UTF-8 and CP949 used for text on serial lines. It covers round
 * trips, and byte lengths in which each Hangul syllable counts two bytes. It checks that each
 * unconvertible or invalid unit becomes one question mark and conversion goes on. It also covers
 * cutting and padding to a byte width without splitting a double-byte character, and conversion
 * from two threads at once.
 */
#include "platform/cp949.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kelmar {
namespace {

const std::string kText = "해당 Protocol없음";
// Literal byte form the conversion must produce for kText, with the ASCII word left as it is.
const std::string kTextCp949 = "\xC7\xD8\xB4\xE7 Protocol\xBE\xF8\xC0\xBD";

TEST(Cp949, RoundTripOfHangulAndAscii) {
    ASSERT_TRUE(cp949Available());
    EXPECT_EQ(utf8ToCp949(kText), kTextCp949);
    EXPECT_EQ(cp949ToUtf8(kTextCp949), kText);
    EXPECT_EQ(utf8ToCp949("㎥"), "\xA7\xA9");
    EXPECT_EQ(utf8ToCp949(""), "");
}

TEST(Cp949, LengthCountsHangulTwoBytes) {
    // Hangul counts two bytes and ASCII one, and a character CP949 lacks counts one because it
    // becomes a question mark. kText is 4 × 2 + 9 = 17.
    const std::vector<std::pair<std::string, int>> cases = {
        {kText, 17}, {"", 0}, {"ABC", 3}, {"가", 2}, {"😀", 1}, {"a😀b", 3}, {"é", 1},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(cp949Length(text), bytes) << text;
}

TEST(Cp949, UnconvertibleAndInvalidUtf8BecomeOneQuestionMarkEach) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a😀b", "a?b"},
        {"é가", "?\xB0\xA1"},
        {"a\xFF" "b", "a?b"},
        {"\xE2\x82", "?"},            // a sequence cut off at the end
        {"가\xEA", "\xB0\xA1?"},
        {"\xC3(", "?("},             // a lead byte without its continuation
    };
    for (const auto& [utf8, bytes] : cases) EXPECT_EQ(utf8ToCp949(utf8), bytes) << utf8;
}

TEST(Cp949, InvalidBytesBecomeQuestionMarksAndConversionGoesOn) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xFF", "?"},
        {"A\x81", "A?"},                  // lead byte cut off at the end
        {"\x80" "A", "?A"},
        {"\xFF\xC7\xD8", "?해"},
        {"\xC9\xA1" "B", "?B"},           // user-defined area: one unknown pair
        {"\xC9" "A\xB0\xA1", "?A가"},     // a broken pair keeps its ASCII byte
    };
    for (const auto& [bytes, utf8] : cases) EXPECT_EQ(cp949ToUtf8(bytes), utf8);
}

// Whatever arrives on a serial line, the conversion ends and yields text that
// converts back and forth unchanged (valid UTF-8, only characters CP949 has).
TEST(Cp949, RandomBytesAlwaysConvertToStableText) {
    std::mt19937 rng(949);
    std::uniform_int_distribution<int> length(1, 64), byte(0, 255);
    for (int n = 0; n < 2000; ++n) {
        std::string bytes;
        for (int k = length(rng); k > 0; --k) bytes += static_cast<char>(byte(rng));
        const std::string utf8 = cp949ToUtf8(bytes);
        ASSERT_EQ(cp949ToUtf8(utf8ToCp949(utf8)), utf8);
        // Each invalid byte or pair yields at most one character, so the CP949 length of the
        // result never exceeds the number of input bytes.
        ASSERT_LE(cp949Length(utf8), static_cast<int>(bytes.size()));
    }
}

TEST(Cp949, LeftNeverSplitsADoubleByteCharacter) {
    const std::string text = "해당 Protocol";
    // Three bytes give 해 alone because the next two-byte character would not fit whole, and one
    // byte of 가 gives nothing. The emoji counts one byte, as its question mark would.
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {text, 3, "해"},   {text, 4, "해당"}, {text, 5, "해당 "}, {text, 0, ""},
        {text, 100, text}, {"AB", 5, "AB"},   {"가", 1, ""},      {"a😀b", 2, "a😀"},
        {"ABCDE", 3, "ABC"},
    };
    for (const auto& [utf8, bytes, expected] : cases) {
        EXPECT_EQ(cp949Left(utf8, bytes), expected) << utf8 << " " << bytes;
    }
}

TEST(Cp949, FitPadsToExactlyTheByteWidth) {
    // Fit cuts as Left does and then pads with spaces to the exact width. For A해 at 2 bytes, A is
    // kept, 해 does not fit, and one space is added. 해당없음 at 5 bytes keeps 해당 (4 bytes) plus one
    // space.
    EXPECT_EQ(cp949Fit("A해", 2), "A ");
    EXPECT_EQ(cp949Fit("해당", 6), "해당  ");
    EXPECT_EQ(cp949Fit("해당없음", 5), "해당 ");
    EXPECT_EQ(cp949Length(cp949Fit(kText, 12)), 12);
    EXPECT_EQ(cp949Fit("x", 0), "");
}

// Both threads must get every one of their 2000 conversions right when they run at the same time.
TEST(Cp949, ThreadsConvertAtTheSameTime) {
    auto work = [] {
        int good = 0;
        for (int n = 0; n < 2000; ++n) {
            good += utf8ToCp949(kText) == kTextCp949 && cp949ToUtf8(kTextCp949) == kText;
        }
        return good;
    };
    int first = 0, second = 0;
    std::thread a([&] { first = work(); });
    std::thread b([&] { second = work(); });
    a.join();
    b.join();
    EXPECT_EQ(first, 2000);
    EXPECT_EQ(second, 2000);
}

}  // namespace
}  // namespace kelmar
