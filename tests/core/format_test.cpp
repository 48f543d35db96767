/*
 * Pins down the text and number conversions of the format layer. These cover pattern formatting
 * with half-away rounding on the shortest decimal text, right alignment counted in characters,
 * lenient reading of leading numbers, flooring with clamps, fixed-width packed fields, fitting a
 * number into such a field, and date and midnight-wrapping clock arithmetic. formatNumber is
 * checked against fixed rows and, in bulk, against formatNumberByDigits as the reference text.
 * roundWith, roundDecimals and formatGeneral must each equal that reference, either directly or as
 * read back through val. The packed-field tests chain setPackedField, packNumber and packedValue,
 * so that every written field reads back near its value.
 */
#include "core/format.h"

#include "core/format_by_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kelmar {
namespace {

// formatNumber spells these "NaN", "Inf" or "-Inf", and roundWith turns them into 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One table row: a value, a pattern of '0', '.' and '@' characters, and the exact text expected.
struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(FormatNumber, RoundsHalvesAwayFromZeroOnTheShortestDecimalText) {
    // Rounding starts from the double's shortest decimal text, not its binary value. 2.675 is
    // stored just below 2.675, yet its text "2.675" rounds up to "2.68". Halves go away from zero,
    // so -2.5 gives "-3" and 99.95 carries into a new digit, "100.0".
    const std::vector<FormatCase> cases = {
        {12.5, "0", "13"},         {2.675, "0.00", "2.68"},   {-0.5, "0", "-1"},
        {0.5, "0", "1"},           {1.005, "0.00", "1.01"},   {0.125, "0.00", "0.13"},
        {-2.5, "0", "-3"},         {0.045, "0.00", "0.05"},   {1.4999, "0", "1"},
        {0.05, "0.0", "0.1"},      {0.04999, "0.0", "0.0"},   {9.96, "0.0", "10.0"},
        {99.95, "00.0", "100.0"},  {999.995, "0.00", "1000.00"},
        {-1.005, "0.00", "-1.01"}, {123456789.125, "0.00", "123456789.13"},
        {1.0000000000000002, "0.0", "1.0"}, {0.1 + 0.2, "0.00", "0.30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
}

TEST(FormatNumber, PadsIntegerDigitsAndNeverShowsMinusZero) {
    // Zeros before the point set a minimum count of integer digits, padded after the sign as in
    // "-005". A longer value is never cut, so 12345 with "00" stays whole. Anything that rounds to
    // zero prints with no minus sign. A pattern starting at the point prints no integer zero, so
    // 0.5 gives ".50".
    const std::vector<FormatCase> cases = {
        {5, "0000", "0005"},         {1234, "00000", "01234"},   {4.25, "00.00", "04.25"},
        {356.8, "000.0", "356.8"},   {-5, "000", "-005"},        {12345, "00", "12345"},
        {0, "0.00", "0.00"},         {-0.0, "0.0", "0.0"},       {-0.04, "0.0", "0.0"},
        {-0.4, "0", "0"},            {0.7, "00", "01"},          {1e22, "0", "10000000000000000000000"},
        {0.5, ".00", ".50"},         {3, "0000.0", "0003.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
}

TEST(FormatNumber, ManyDecimals) {
    // 200 spread over 3112 counts; both the 10-decimal and the 13-decimal roundings must come from
    // its full shortest text.
    const double ampsPerCount = 200.0 / (4095 - 983);
    // 4e-14 is below half of the thirteenth decimal and becomes zero. 5e-14 is exactly that half
    // and rounds up to a 1. The negative one prints unsigned.
    const std::vector<FormatCase> cases = {
        {ampsPerCount, "0.0000000000", "0.0642673522"},
        {ampsPerCount, "0.0000000000000", "0.0642673521851"},
        {1.0 / 3, "0.0000000000", "0.3333333333"},
        {0.1 + 0.2, "0.0000000000", "0.3000000000"},
        {4e-14, "0.0000000000000", "0.0000000000000"},
        {5e-14, "0.0000000000000", "0.0000000000001"},
        {-4e-14, "0.0000000000000", "0.0000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    }
}

TEST(FormatNumber, AtPatternsAndNonFiniteValues) {
    // Each '@' is one column of a right-aligned field holding the general text, so "812" gets two
    // leading spaces. A longer text such as 123456 is kept whole.
    EXPECT_EQ(formatNumber(812, "@@@@@"), "  812");
    EXPECT_EQ(formatNumber(0.5, "@@@@"), " 0.5");
    EXPECT_EQ(formatNumber(123456, "@@@"), "123456");
    EXPECT_EQ(formatNumber(kNaN, "0.0"), "NaN");
    EXPECT_EQ(formatNumber(-kInf, "0"), "-Inf");
}

// The shortcut of the fixed patterns against the digits: every kind of value the scan and
// the stores round (weights, currents, times, their sums and differences), exact halves
// and their neighbours on either side, negatives, and magnitudes up to where the shortcut
// hands over.
TEST(FormatNumber, TheShortcutGivesTheTextOfTheDigits) {
    // The empty pattern is included; formatGeneral is compared with the reference's text for it.
    const char* patterns[] = {"0", "0.0", "0.00", "00.00", "000.0", "00000", "0000", ".00",
                              "0.000", "0.000000000", "0.0000000000", "@@@@@", ""};
    std::vector<double> values = {0.0, -0.0, 2.675, 1.005, 0.125, 0.045, 99.95, 999.995, 1e22,
                                  0.1 + 0.2, 1.0000000000000002, 123456789.125, 1099511627775.5,
                                  1099511627776.5, 1e15 + 0.5, 4503599627370495.5, 1e-300, 5e-324};
    // For each decimal count 0..10 and each k, (k + 0.5) units is a half in the text. Its two
    // binary neighbours must round opposite ways, and k units has nothing to round. For example, 2
    // decimals and k = 7 test 0.075, the doubles on either side of it, and 0.07.
    for (int decimals = 0; decimals <= 10; ++decimals) {
        const double unit = std::pow(10.0, -decimals);
        for (long long k : {0LL, 1LL, 7LL, 49LL, 99999LL, 123456789LL, 1099511627LL, 109951162777LL}) {
            const double half = (static_cast<double>(k) + 0.5) * unit;
            for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                             static_cast<double>(k) * unit}) {
                values.push_back(v);
            }
        }
    }
    // A fixed seed keeps the 60000 random values the same on every run.
    std::mt19937_64 rng(32);
    std::uniform_real_distribution<double> exponent(-12.0, 13.0), unit01(0.0, 1.0);
    std::uniform_int_distribution<int> count(0, 500000), decimals(0, 3);
    for (int n = 0; n < 20000; ++n) {
        // Random magnitudes between 0.5e-12 and 1.5e13.
        values.push_back(std::pow(10.0, exponent(rng)) * (unit01(rng) + 0.5));
        // What the scan computes: whole counts times a span, and kilograms with a few decimals.
        values.push_back((count(rng) - 819) * 0.0123456789);
        values.push_back(count(rng) / std::pow(10.0, decimals(rng)) + 0.1 * decimals(rng));
    }
    // Each value and its negation go through every pattern. ASSERT stops at the first mismatch
    // instead of flooding the output.
    for (const double value : values) {
        for (const double v : {value, -value}) {
            for (const char* pattern : patterns) {
                const std::string byDigits = formatNumberByDigits(v, pattern);
                ASSERT_EQ(formatNumber(v, pattern), byDigits) << std::setprecision(17) << v << " " << pattern;
                // roundWith must equal the reference text read back, so a stored number never
                // disagrees with its displayed text.
                ASSERT_EQ(roundWith(v, pattern), val(byDigits)) << std::setprecision(17) << v << " " << pattern;
            }
            ASSERT_EQ(formatGeneral(v), formatNumberByDigits(v, "")) << std::setprecision(17) << v;
            for (int d = -1; d <= 10; ++d) {
                // Negative d is compared with the bare "0." pattern, which rounds to a whole
                // number.
                ASSERT_EQ(roundDecimals(v, d), val(formatNumberByDigits(v, "0." + std::string(std::max(d, 0), '0'))))
                    << std::setprecision(17) << v << " " << d;
            }
        }
    }
    for (const double v : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(formatNumber(v, "0.0"), formatNumberByDigits(v, "0.0"));
        EXPECT_EQ(roundWith(v, "0.0"), 0.0);
    }
}

TEST(FormatGeneral, PlainDecimalsWithoutNoiseOrExponent) {
    // Shortest digits written as a plain decimal: no exponent even for 1e-5 or 1e20, and "0" for
    // minus zero.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.1 + 0.2, "0.3"}, {2, "2"}, {-3.25, "-3.25"}, {0.5, "0.5"}, {-0.0, "0"},
        {1e-5, "0.00001"},  {1e20, "100000000000000000000"}, {2.675, "2.675"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(formatGeneral(value), expected) << value;
}

TEST(AlignRight, PadsLeftCountingCharactersAndKeepsLongerTexts) {
    // The width is given either as a pattern, whose length counts, or as a number. Padding is
    // added on the left only.
    EXPECT_EQ(alignRight("812", "@@@@@"), "  812");
    EXPECT_EQ(alignRight("123456", "@@@"), "123456");
    EXPECT_EQ(alignRight("", 3), "   ");
    EXPECT_EQ(alignRight("G1 ", 4), " G1 ");
    // Width counts UTF-8 characters: the two Hangul characters take six bytes but count as two, so
    // two spaces bring them to four.
    EXPECT_EQ(alignRight("해당", 4), "  해당");  // two characters, not six bytes
}

TEST(RoundWith, ReadsTheFormattedTextBack) {
    EXPECT_EQ(roundWith(2.675, "0.00"), 2.68);
    EXPECT_EQ(roundWith(12.5, "0"), 13.0);
    EXPECT_EQ(roundWith(-0.4, "0"), 0.0);
    // -0.4 rounds to a zero that must be positive, since the text read back is "0".
    EXPECT_FALSE(std::signbit(roundWith(-0.4, "0")));
    EXPECT_EQ(roundDecimals(200.0 / 3112, 10), 0.0642673522);
    EXPECT_EQ(roundDecimals(1.005, 2), 1.01);
    // A negative decimal count acts as zero decimals: 7.5 becomes 8, not a rounding to thousands.
    EXPECT_EQ(roundDecimals(7.5, -3), 8.0);
}

TEST(WeightPattern, FollowsTheScaleDecimals) {
    EXPECT_EQ(weightPattern(0), "0");
    EXPECT_EQ(weightPattern(1), "0.0");
    EXPECT_EQ(weightPattern(2), "0.00");
    EXPECT_EQ(weightPattern(3), "0.00");
    // Three or more decimals, and negative counts, both give the two-decimal pattern.
    EXPECT_EQ(weightPattern(-1), "0.00");
}

TEST(Val, ReadsTheLeadingNumberLeniently) {
    // val skips leading spaces and tabs. It accepts one sign only when a digit or point follows
    // directly, then digits with at most one point, and stops at the first other character. So
    // "1.2.3" reads 1.2, "1e5" reads 1 because there is no exponent, and "- 3" reads 0. Text
    // without digits reads 0.
    const std::vector<std::pair<const char*, double>> cases = {
        {"  12.5kg", 12.5}, {"abc", 0},     {"", 0},        {"-3", -3},     {"+3", 3},
        {".5", 0.5},        {"1 2", 1},     {"01235", 1235}, {"\t 7", 7},   {"- 3", 0},
        {".", 0},           {"-.5", -0.5},  {"5.", 5},      {"1.2.3", 1.2}, {"1e5", 1},
        {"   ", 0},         {"00000", 0},   {"-9999", -9999}, {"04.25", 4.25}, {"0.1", 0.1},
        {"123.456789012345678901234", 123.45678901234568},
        {"12345678901234567890123", 1.2345678901234568e22},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(val(text), expected) << '"' << text << '"';
    // "-0" reads as positive zero.
    EXPECT_FALSE(std::signbit(val("-0")));
    // 400 nines overflow to infinity, while a 1 after 400 zeros falls to 0.
    EXPECT_EQ(val(std::string(400, '9')), kInf);
    EXPECT_EQ(val("0." + std::string(400, '0') + "1"), 0.0);
}

// The fast path must agree with a correctly rounding reader on every kind of text.
TEST(Val, AgreesWithTheStandardReaderOnRandomDecimals) {
    std::mt19937 rng(949);
    // Texts have 1 to 24 digits. The point goes before a random digit, and is left out when the
    // index is -1 or past the last digit. Index 0 gives a text starting with ".".
    std::uniform_int_distribution<int> digitCount(1, 24), digit(0, 9), pointAt(-1, 24);
    for (int n = 0; n < 5000; ++n) {
        std::string text;
        const int count = digitCount(rng), point = pointAt(rng);
        for (int k = 0; k < count; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + digit(rng));
        }
        double expected = 0;
        // std::from_chars in fixed format is the correctly rounding reference. The text holds only
        // digits and at most one point, so it always parses.
        std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::fixed);
        ASSERT_EQ(val(text), expected) << text;
        // A negated text reads as the negated value, except that zero stays positive.
        ASSERT_EQ(val("-" + text), expected == 0 ? 0.0 : -expected) << text;
    }
}

TEST(IntFloor, TakesTheFloorAndClamps) {
    EXPECT_EQ(intFloor(2.7), 2);
    // Floor, not truncation: -2.3 gives -3.
    EXPECT_EQ(intFloor(-2.3), -3);
    EXPECT_EQ(intFloor(-2.0), -2);
    // A 16-digit whole number comes back exact.
    EXPECT_EQ(intFloor(4503599627370497.0), 4503599627370497LL);
    // NaN gives 0, and values beyond the long long range clamp to its ends.
    EXPECT_EQ(intFloor(kNaN), 0);
    EXPECT_EQ(intFloor(1e30), std::numeric_limits<long long>::max());
    EXPECT_EQ(intFloor(-1e30), std::numeric_limits<long long>::min());
}

TEST(PackedField, ReadsFieldsByPositionIncludingPastTheEnd) {
    // Fields count from 1 and each is five characters wide: field 1 is "  812", field 2 is "
    // 1234".
    const std::string text = "  812 1234abcde";
    EXPECT_EQ(packedField(text, 1, 5), "  812");
    EXPECT_EQ(packedField(text, 2, 5), " 1234");
    EXPECT_EQ(packedField(text, 3, 5), "abcde");
    EXPECT_EQ(packedField(text, 4, 5), "");
    // A short last field returns what is left: characters 6 to 8.
    EXPECT_EQ(packedField("12345678", 2, 5), "678");
    EXPECT_EQ(packedField(text, 0, 5), "");
    EXPECT_EQ(packedField(text, 1, 0), "");
    // Widths count characters, so a field two wide holds two Hangul characters.
    EXPECT_EQ(packedField("해당ab", 1, 2), "해당");
    EXPECT_EQ(packedField("해당ab", 2, 2), "ab");

    EXPECT_EQ(packedValue(text, 1, 5), 812);
    EXPECT_EQ(packedValue(text, 2, 5), 1234);
    // packedValue is val of the field, so letters read 0 and a field past the end reads 0.
    EXPECT_EQ(packedValue(text, 3, 5), 0);
    EXPECT_EQ(packedValue(text, 9, 5), 0);
    EXPECT_EQ(packedValue("000983000200000020000050", 2, 6), 200);
}

TEST(SetPackedField, WritesExactlyTheFieldWidthAndPadsTheText) {
    // Writing past the end pads first. Field 3 of width 5 starts at character 11, so ten spaces
    // come before "12", which is then padded to five.
    EXPECT_EQ(setPackedField("", 3, 5, "12"), std::string(10, ' ') + "12   ");
    // A value longer than the width is cut to it, a shorter one is padded with spaces on the
    // right, and the other fields are left untouched.
    EXPECT_EQ(setPackedField("aaaaabbbbbccccc", 2, 5, "1234567"), "aaaaa12345ccccc");
    EXPECT_EQ(setPackedField("aaaaabbbbbccccc", 2, 5, "1"), "aaaaa1    ccccc");
    EXPECT_EQ(setPackedField("aaaaabbbbbccccc", 1, 5, ""), "     bbbbbccccc");
    EXPECT_EQ(setPackedField("aaaaabbbbb", 0, 5, "x"), "aaaaabbbbb");
    EXPECT_EQ(setPackedField("aaaaabbbbb", 2, 0, "x"), "aaaaabbbbb");
    EXPECT_EQ(setPackedField("해당abc", 1, 2, "가"), "가 abc");
    // Only the first two characters of the value fit into field 2.
    EXPECT_EQ(setPackedField("ab", 2, 2, "해당없음"), "ab해당");
}

// adjusted is set when the text had to differ from the pattern's plain formatting to fit the
// width.
struct PackCase {
    double value;
    const char* pattern;
    int width;
    const char* text;
    bool adjusted;
};

TEST(PackNumber, FitsTheFieldWithoutLosingMagnitude) {
    // When the pattern's text is too long, decimals are dropped and the pattern's integer zero
    // padding is kept: 1234.5 with "000.0" rounds to 1235 and pads to "01235". When even the whole
    // number does not fit, the result is the largest value of the same sign that fits, such as
    // five nines or "-9999". NaN gives the pattern's zeros.
    const std::vector<PackCase> cases = {
        {356.84, "000.0", 5, "356.8", false}, {1234, "00000", 5, "01234", false},
        {4.25, "00.00", 5, "04.25", false},   {12.34, "00.0", 4, "12.3", false},
        {12.5, "@@@@@", 5, " 12.5", false},   {0.5, "0.0", 5, "0.5", false},
        // fewer decimals, keeping the zero-padded look of the column
        {1234.5, "000.0", 5, "01235", true},  {1000, "000.0", 5, "01000", true},
        {-1234.5, "000.0", 5, "-1235", true}, {123.456, "00.00", 5, "123.5", true},
        {1234.5, "00.00", 5, "01235", true},  {9.96, "0.0", 3, "10", true},
        {1234.56, "@@@@@", 5, " 1235", true}, {12, "@@@@@", 4, "  12", false},
        {5, "00000", 3, "005", true},
        // nothing fits: the largest value of the same sign
        {123456, "00000", 5, "99999", true},  {-123456, "00000", 5, "-9999", true},
        {99999.5, "00000", 5, "99999", true}, {123456.5, "@@@@@", 5, "99999", true},
        {-5, "0", 1, "0", true},              {kInf, "0", 5, "99999", true},
        {-kInf, "0.0", 5, "-9999", true},     {kNaN, "00000", 5, "00000", true},
    };
    for (const auto& c : cases) {
        const PackedNumber packed = packNumber(c.value, c.pattern, c.width);
        EXPECT_EQ(packed.text, c.text) << c.value << " " << c.pattern << " " << c.width;
        EXPECT_EQ(packed.adjusted, c.adjusted) << c.value << " " << c.pattern << " " << c.width;
    }
    // The adjusted text still reads back as the rounded value.
    EXPECT_EQ(val(packNumber(1234.5, "000.0", 5).text), 1235);
}

// Every value the field can hold reads back within half a unit of its last digit;
// every other value becomes the field's largest value, never a smaller one.
TEST(PackNumber, ReadsBackCloseAcrossMagnitudes) {
    for (const char* pattern : {"00000", "000.0", "00.00", "0.0", "0", "@@@@@"}) {
        // Magnitudes grow by a factor of 1.37 from 0.001 to 1e7, crossing every length a
        // five-character field can hold, for both signs.
        for (double magnitude = 0.001; magnitude < 1e7; magnitude *= 1.37) {
            for (double value : {magnitude, -magnitude}) {
                const PackedNumber packed = packNumber(value, pattern, 5);
                ASSERT_LE(textLength(packed.text), 5) << value << " " << pattern;
                const double back = val(packed.text);
                // Beyond these bounds even the whole-number rounding needs six characters, so the
                // clamped value is expected.
                if (value > 99999.4 || value < -9999.4) {
                    EXPECT_EQ(back, value > 0 ? 99999 : -9999) << value << " " << pattern;
                } else {
                    EXPECT_LE(std::fabs(back - value), 0.5) << value << " " << pattern;
                }
            }
        }
    }
}

TEST(PackNumber, ThirtyFiveBinFieldsRoundTrip) {
    std::string text;
    std::vector<double> values;
    for (int bin = 1; bin <= 35; ++bin) {
        values.push_back(bin * 37.3);
        text = setPackedField(std::move(text), bin, 5, packNumber(bin * 37.3, "000.0", 5).text);
    }
    // 35 fields of five characters each.
    ASSERT_EQ(text.size(), 175u);
    for (int bin = 1; bin <= 35; ++bin) {
        // Below 1000 one decimal survives, so the tolerance is 0.05. From bin 27 on (27 × 37.3 =
        // 1007.1) the decimal is dropped and the tolerance is 0.5.
        EXPECT_NEAR(packedValue(text, bin, 5), values[bin - 1], bin * 37.3 >= 1000 ? 0.5 : 0.05);
    }
}

TEST(FormatDate, TokensAndMinutesVersusMonths) {
    // The 250 milliseconds appear in no token's output.
    const DateTime t{2024, 3, 7, 9, 5, 4, 250};
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"yyyy-mm-dd", "2024-03-07"}, {"yyyymmdd", "20240307"}, {"mm-dd", "03-07"},
        {"hhmmss", "090504"},         {"yyyymmddhhmmss", "20240307090504"},
        {"hh:mm:ss", "09:05:04"},     {"yyyy", "2024"},         {"mm", "03"},
        {"dd", "07"},                 {"yyyy-mm-dd hh:mm:ss", "2024-03-07 09:05:04"},
        {"yy", "24"},                 {"hh:nn", "09:05"},       {"mm:ss", "05:04"},
        {"Yearyyyy", "Year2024"},
    };
    // "mm" is the month unless it follows an hour or comes before seconds, when it is minutes:
    // "hh:mm:ss" gives 09:05:04 and "mm:ss" gives 05:04. "nn" is minutes, "yy" is a two-digit
    // year, and letters that form no token, as in "Year", are copied.
    for (const auto& [pattern, expected] : cases) EXPECT_EQ(formatDate(t, pattern), expected) << pattern;
}

TEST(ClockStamps, ElapsedTimeWrapsAtMidnight) {
    // When now is earlier than the start, a midnight lies between them and a day is added: 1.5 −
    // 86399.5 + 86400 = 2.0. Equal stamps give 0.
    EXPECT_EQ(elapsedSeconds(1.5, 86399.5), 2.0);
    EXPECT_EQ(elapsedSeconds(10, 4), 6.0);
    EXPECT_EQ(elapsedSeconds(5, 5), 0.0);
    // a state entered at 23:59:59.5 with 2 s to run ends at 00:00:01.5
    const double entered = secondsSinceMidnight({2024, 12, 31, 23, 59, 59, 500});
    // Milliseconds become fractions of a second, so 23:59:59.500 is 86399.5.
    EXPECT_EQ(entered, 86399.5);
    const double justBefore = secondsSinceMidnight({2025, 1, 1, 0, 0, 1, 400});
    const double due = secondsSinceMidnight({2025, 1, 1, 0, 0, 1, 500});
    // 00:00:01.4 is 1.9 s after the start, still short of 2; 00:00:01.5 is exactly 2.
    EXPECT_LT(elapsedSeconds(justBefore, entered), 2.0);
    EXPECT_GE(elapsedSeconds(due, entered), 2.0);
}

}  // namespace
}  // namespace kelmar
