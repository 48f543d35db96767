#include "core/format.h"

#include "core/format_by_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kelmar {
namespace {

// What a numeric pattern asks for. Only '0', '.' and '@' carry meaning.
struct NumberPattern {
    int intDigits = 0;   // zeros before the point: minimum integer digits
    int decimals = 0;    // zeros after the point: exact decimals
    int alignWidth = 0;  // '@' characters: right-aligned general form
    bool hasDigits() const { return intDigits > 0 || decimals > 0; }
};

NumberPattern parsePattern(std::string_view pattern) {
    NumberPattern p;
    bool afterPoint = false;
    for (char c : pattern) {
        if (c == '@') {
            ++p.alignWidth;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == '0') {
            ++(afterPoint ? p.decimals : p.intDigits);
        }
    }
    return p;
}

// A finite value as decimal digits: value = 0.d1d2...dn x 10^pointPos. No digits
// means zero. The digits never start with '0'.
struct Decimal {
    char digits[40];
    int count = 0;
    int pointPos = 0;
    bool negative = false;
};

// Splits the scientific text of std::to_chars ("d.ddde+xx") into digits and point.
// Without a precision it is the shortest text that reads back as the same double,
// which is the text the operator and the documents think of when they round halves.
Decimal toDecimal(double value, int significantDigits = 0) {
    Decimal d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) return d;
    char buf[64];
    const auto res = significantDigits > 0
        ? std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                        significantDigits - 1)
        : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.' && d.count < static_cast<int>(sizeof d.digits)) d.digits[d.count++] = *p;
    }
    int exponent = 0;
    bool negExp = false;
    if (p < res.ptr) ++p;  // 'e'
    if (p < res.ptr && (*p == '+' || *p == '-')) negExp = (*p++ == '-');
    for (; p < res.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    d.pointPos = (negExp ? -exponent : exponent) + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;  // trailing zeros are implied
    return d;
}

// Rounds to `decimals` places, halves away from zero (on the magnitude).
void roundDecimal(Decimal& d, int decimals) {
    const int keep = d.pointPos + decimals;
    if (keep >= d.count) return;
    if (keep < 0) {  // the first dropped digit is an implied leading zero
        d.count = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (!up) {
        while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
        return;
    }
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;  // 9s that carry become implied zeros
    if (i < 0) {
        d.digits[0] = '1';
        d.count = 1;
        ++d.pointPos;
    } else {
        ++d.digits[i];
        d.count = i + 1;
    }
}

void appendFixed(std::string& out, const Decimal& d, int intDigits, int decimals) {
    if (d.negative && d.count > 0) out += '-';  // a value rounded to zero shows no sign
    const int intLen = d.count > 0 ? std::max(d.pointPos, 0) : 0;
    if (intLen < intDigits) out.append(static_cast<size_t>(intDigits - intLen), '0');
    for (int i = 0; i < intLen; ++i) out += i < d.count ? d.digits[i] : '0';
    if (intLen == 0 && intDigits == 0 && decimals == 0) out += '0';
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k) {
            const int idx = d.pointPos + k;
            out += (idx >= 0 && idx < d.count) ? d.digits[idx] : '0';
        }
    }
}

// The general path: the shortest decimal text of the value rounded digit by digit.
std::string fixedByDigits(double value, int intDigits, int decimals) {
    Decimal d = toDecimal(value);
    roundDecimal(d, decimals);
    std::string out;
    out.reserve(static_cast<size_t>(std::max(intDigits, std::max(d.pointPos, 1)) + decimals + 2));
    appendFixed(out, d, intDigits, decimals);
    return out;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The shortcut of the fixed patterns, taken by nearly every weight, current and time the
// scan shows. The shortest decimal text of a value and the value itself differ by at
// most one unit in the last place of the double, so scaled by 10^decimals to below 2^40
// they differ by less than 2^-12: wherever the scaled value is farther than that from a
// half, both round to the same whole number of last-decimal units, and the text and the
// value read back follow from that number alone. Nearer a half, and for larger values,
// more decimals or non-finite values, the digits decide (`fixedByDigits`).
constexpr int kShortcutMaxDecimals = 9;
constexpr double kShortcutLimit = 1099511627776.0;  // 2^40
constexpr double kShortcutHalfMargin = 1.0 / 2048;  // 2^-11, twice the largest difference

bool roundedUnits(double value, int decimals, std::uint64_t& units) {
    if (decimals < 0 || decimals > kShortcutMaxDecimals) return false;
    const double scaled = std::fabs(value) * kPow10[decimals];
    if (!(scaled < kShortcutLimit)) return false;  // also refuses not-a-number and infinities
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact below 2^52
    if (std::fabs(fraction - 0.5) <= kShortcutHalfMargin) return false;
    units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// Writes `n` in exactly `width` decimal digits ending just before `end` (zero padded).
void putDigits(char* end, std::uint64_t n, int width) {
    for (int k = 0; k < width; ++k, n /= 10) *--end = static_cast<char>('0' + n % 10);
}

int digitCount(std::uint64_t n) {
    int count = 0;
    for (; n > 0; n /= 10) ++count;
    return count;
}

// The text appendFixed writes for `units` of the last decimal: the same padding, the
// same lone "0" and the same sign rule. Made in place: a weight's text fits the
// string's own buffer, so showing one allocates nothing.
constexpr int kUnitsTextMaxIntDigits = 24;

std::string unitsText(bool negative, std::uint64_t units, int intDigits, int decimals) {
    const auto scale = static_cast<std::uint64_t>(kPow10[decimals]);
    const std::uint64_t whole = units / scale;
    const std::uint64_t fraction = units % scale;
    const int wholeDigits = std::max(digitCount(whole), intDigits);
    char text[64];
    char* p = text;
    if (negative && units > 0) *p++ = '-';
    putDigits(p + wholeDigits, whole, wholeDigits);
    p += wholeDigits;
    if (wholeDigits == 0 && decimals == 0) *p++ = '0';
    if (decimals > 0) {
        *p++ = '.';
        putDigits(p + decimals, fraction, decimals);
        p += decimals;
    }
    return std::string(text, static_cast<std::size_t>(p - text));
}

std::string fixedText(double value, int intDigits, int decimals) {
    std::uint64_t units = 0;
    if (intDigits <= kUnitsTextMaxIntDigits && roundedUnits(value, decimals, units)) {
        return unitsText(std::signbit(value), units, intDigits, decimals);
    }
    return fixedByDigits(value, intDigits, decimals);
}

// What `val` reads back from the text of `units` last-decimal units: the same division.
double unitsValue(bool negative, std::uint64_t units, int decimals) {
    if (units == 0) return 0.0;
    const double magnitude = static_cast<double>(units) / kPow10[decimals];
    return negative ? -magnitude : magnitude;
}

// formatGeneral's shortcut: a value that is a whole number of units of its k-th decimal
// (k up to 6), below 10^15 units. Its 15 significant digits are those of that number: the
// value lies within 2^-53 of it, far less than half a step of the 15th digit.
constexpr int kGeneralMaxDecimals = 6;
constexpr double kGeneralLimit = 1e15;

bool generalShortcut(double value, std::string& out) {
    const double magnitude = std::fabs(value);
    for (int k = 0; k <= kGeneralMaxDecimals; ++k) {
        const double scaled = magnitude * kPow10[k];
        if (!(scaled < kGeneralLimit)) return false;
        if (scaled != std::floor(scaled)) continue;
        auto units = static_cast<std::uint64_t>(scaled);
        int decimals = k;
        while (decimals > 0 && units % 10 == 0) {
            units /= 10;
            --decimals;
        }
        out = unitsText(std::signbit(value), units, 1, decimals);
        return true;
    }
    return false;
}

std::string nonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

bool isLeadByte(unsigned char c) { return (c & 0xC0) != 0x80; }

// Byte offset where character `chars` (0-based) starts, the text's size when the text
// has exactly that many characters, or npos when it has fewer.
size_t charOffset(std::string_view text, size_t chars) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || isLeadByte(static_cast<unsigned char>(text[i]))) {
            if (seen == chars) return i;
            ++seen;
        }
    }
    return seen == chars ? text.size() : std::string_view::npos;
}

// A packed text longer than this is a programming error (a wild index), not data:
// refuse it rather than allocate without bound.
constexpr long long kMaxPackedChars = 1 << 20;

std::string_view packedFieldView(std::string_view text, int index, int width) {
    if (index < 1 || width < 1) return {};
    const long long first = (static_cast<long long>(index) - 1) * width;
    if (first >= kMaxPackedChars) return {};
    const size_t begin = charOffset(text, static_cast<size_t>(first));
    if (begin == std::string_view::npos || begin == text.size()) return {};
    const std::string_view rest = text.substr(begin);
    size_t end = charOffset(rest, static_cast<size_t>(width));
    if (end == std::string_view::npos) end = rest.size();
    return rest.substr(0, end);
}

}  // namespace

std::string formatNumber(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const NumberPattern p = parsePattern(pattern);
    if (p.alignWidth > 0) return alignRight(formatGeneral(value), p.alignWidth);
    if (!p.hasDigits()) return formatGeneral(value);
    return fixedText(value, p.intDigits, p.decimals);
}

std::string formatGeneral(double value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    std::string out;
    if (generalShortcut(value, out)) return out;
    // 15 significant digits hide the binary noise of sums (0.1 + 0.2 shows "0.3");
    // always plain decimals, never an exponent, because `val` reads no exponent.
    const Decimal d = toDecimal(value, 15);
    const int decimals = std::max(d.count - d.pointPos, 0);
    appendFixed(out, d, 1, decimals);
    return out;
}

std::string formatNumberByDigits(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    const NumberPattern p = parsePattern(pattern);
    std::string general;
    if (p.alignWidth > 0 || !p.hasDigits()) {
        const Decimal d = toDecimal(value, 15);
        appendFixed(general, d, 1, std::max(d.count - d.pointPos, 0));
        return p.alignWidth > 0 ? alignRight(general, p.alignWidth) : general;
    }
    return fixedByDigits(value, p.intDigits, p.decimals);
}

std::string alignRight(std::string_view text, std::string_view atPattern) {
    int width = 0;
    for (char c : atPattern) width += c == '@';
    return alignRight(text, width);
}

std::string trimmed(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string alignRight(std::string_view text, int width) {
    const int length = textLength(text);
    std::string out;
    if (length < width) out.assign(static_cast<size_t>(width - length), ' ');
    out.append(text);
    return out;
}

double roundWith(double value, std::string_view pattern) {
    const NumberPattern p = parsePattern(pattern);
    std::uint64_t units = 0;
    if (p.alignWidth == 0 && p.hasDigits() && roundedUnits(value, p.decimals, units)) {
        return unitsValue(std::signbit(value), units, p.decimals);
    }
    return val(formatNumber(value, pattern));
}

double roundDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    decimals = std::max(decimals, 0);
    std::uint64_t units = 0;
    if (roundedUnits(value, decimals, units)) return unitsValue(std::signbit(value), units, decimals);
    return val(fixedByDigits(value, 1, decimals));
}

std::string_view weightPattern(int pnt) {
    switch (pnt) {
        case 0: return "0";
        case 1: return "0.0";
        default: return "0.00";
    }
}

std::string_view paddedWeightPattern(int pnt) {
    switch (pnt) {
        case 0: return "00000";
        case 1: return "000.0";
        default: return "00.00";
    }
}

double val(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    uint64_t mantissa = 0;
    int significant = 0, fractionDigits = 0, intSignificant = 0;
    bool anyDigit = false;
    auto digitRun = [&](bool fraction) {
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            anyDigit = true;
            if (fraction) ++fractionDigits;
            if (mantissa == 0 && text[i] == '0') continue;  // leading zeros carry nothing
            ++significant;
            if (!fraction) ++intSignificant;
            if (significant <= 19) mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - '0');
        }
    };
    digitRun(false);
    if (i < n && text[i] == '.') {
        ++i;
        digitRun(true);
    }
    if (!anyDigit) return 0.0;
    double result = 0.0;
    if (significant <= 19 && mantissa <= (uint64_t{1} << 53) && fractionDigits <= 22) {
        // Both operands are exact doubles, so one division rounds correctly.
        result = static_cast<double>(mantissa) / kPow10[fractionDigits];
    } else {
        const auto res = std::from_chars(text.data() + start, text.data() + i, result,
                                         std::chars_format::fixed);
        if (res.ec == std::errc::result_out_of_range) {
            result = intSignificant > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (res.ec != std::errc()) {
            result = 0.0;
        }
    }
    if (result == 0.0) return 0.0;  // never hand out -0
    return negative ? -result : result;
}

long long intFloor(double value) {
    if (std::isnan(value)) return 0;
    const double f = std::floor(value);
    constexpr double kTop = 9223372036854775808.0;  // 2^63
    if (f >= kTop) return std::numeric_limits<long long>::max();
    if (f < -kTop) return std::numeric_limits<long long>::min();
    return static_cast<long long>(f);
}

std::string packedField(std::string_view text, int index, int width) {
    return std::string(packedFieldView(text, index, width));
}

double packedValue(std::string_view text, int index, int width) {
    return val(packedFieldView(text, index, width));
}

std::string setPackedField(std::string text, int index, int width, std::string_view field) {
    if (index < 1 || width < 1) return text;
    const long long endChar = static_cast<long long>(index) * width;
    if (endChar > kMaxPackedChars) return text;
    const int length = textLength(text);
    if (length < endChar) text.append(static_cast<size_t>(endChar - length), ' ');
    const size_t begin = charOffset(text, static_cast<size_t>(endChar - width));
    size_t end = charOffset(text, static_cast<size_t>(endChar));
    if (end == std::string::npos) end = text.size();

    std::string cell;
    size_t cut = charOffset(field, static_cast<size_t>(width));
    if (cut == std::string_view::npos) {
        cell.assign(field);
        cell.append(static_cast<size_t>(width - textLength(field)), ' ');
    } else {
        cell.assign(field.substr(0, cut));
    }
    text.replace(begin, end - begin, cell);
    return text;
}

PackedNumber packNumber(double value, std::string_view pattern, int width) {
    PackedNumber out;
    if (width < 1) {
        out.adjusted = true;
        return out;
    }
    if (std::isnan(value)) {
        value = 0.0;
        out.adjusted = true;
    }
    const bool negative = value < 0;
    if (std::isfinite(value)) {
        NumberPattern p = parsePattern(pattern);
        p.alignWidth = std::min(p.alignWidth, width);
        std::string text;
        int decimals = p.decimals, intDigits = p.intDigits, usualWidth = 0;
        if (p.alignWidth > 0 || !p.hasDigits()) {
            text = alignRight(formatGeneral(value), p.alignWidth);
            const size_t point = text.find('.');
            decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
            intDigits = 1;
            usualWidth = p.alignWidth;
        } else {
            text = formatNumber(value, pattern);
            usualWidth = p.intDigits + (p.decimals > 0 ? p.decimals + 1 : 0);
        }
        if (textLength(text) <= width) {
            out.text = std::move(text);
            return out;
        }
        out.adjusted = true;
        // Too wide: drop the zero padding, then the decimals one by one, so that the
        // value keeps its magnitude.
        for (int d = decimals; d >= 0; --d) {
            text = fixedText(value, std::min(intDigits, 1), d);
            const int length = static_cast<int>(text.size());
            if (length > width) continue;
            const int target = std::min(width, usualWidth);
            if (length < target && p.alignWidth > 0) {
                text.insert(0, static_cast<size_t>(target - length), ' ');
            } else if (length < target && p.intDigits > 1) {
                // keep the look of a zero-padded column: "01235" beside "00812"
                text.insert(text[0] == '-' ? 1 : 0, static_cast<size_t>(target - length), '0');
            }
            out.text = std::move(text);
            return out;
        }
    }
    // Not even the whole number fits: the largest value of the same sign the field holds.
    out.adjusted = true;
    if (negative && width >= 2) {
        out.text = "-" + std::string(static_cast<size_t>(width - 1), '9');
    } else if (negative) {
        out.text = "0";
    } else {
        out.text.assign(static_cast<size_t>(width), '9');
    }
    return out;
}

std::string formatDate(const DateTime& t, std::string_view pattern) {
    enum class Token { None, Year4, Year2, Month, Day, Hour, Minute, Second };
    auto tokenAt = [&](size_t i) -> Token {
        const std::string_view rest = pattern.substr(i);
        if (rest.starts_with("yyyy")) return Token::Year4;
        if (rest.starts_with("yy")) return Token::Year2;
        if (rest.starts_with("mm")) return Token::Month;  // or minutes, decided by the neighbours
        if (rest.starts_with("dd")) return Token::Day;
        if (rest.starts_with("hh")) return Token::Hour;
        if (rest.starts_with("nn")) return Token::Minute;
        if (rest.starts_with("ss")) return Token::Second;
        return Token::None;
    };
    auto tokenLength = [](Token k) { return k == Token::Year4 ? size_t{4} : size_t{2}; };
    auto appendNumber = [](std::string& out, int number, int digits) {
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::abs(number));
        const int length = static_cast<int>(res.ptr - buf);
        if (length < digits) out.append(static_cast<size_t>(digits - length), '0');
        out.append(buf, res.ptr);
    };

    std::string out;
    out.reserve(pattern.size());
    Token previous = Token::None;
    for (size_t i = 0; i < pattern.size();) {
        Token token = tokenAt(i);
        if (token == Token::None) {
            out += pattern[i++];
            continue;
        }
        if (token == Token::Month) {
            // "hh:mm" and "mm:ss" are minutes; "yyyy-mm-dd" and "mm-dd" the month
            Token next = Token::None;
            for (size_t j = i + 2; j < pattern.size() && next == Token::None; ++j) next = tokenAt(j);
            if (previous == Token::Hour || next == Token::Second) token = Token::Minute;
        }
        switch (token) {
            case Token::Year4: appendNumber(out, t.year % 10000, 4); break;
            case Token::Year2: appendNumber(out, t.year % 100, 2); break;
            case Token::Month: appendNumber(out, t.month, 2); break;
            case Token::Day: appendNumber(out, t.day, 2); break;
            case Token::Hour: appendNumber(out, t.hour, 2); break;
            case Token::Minute: appendNumber(out, t.minute, 2); break;
            case Token::Second: appendNumber(out, t.second, 2); break;
            case Token::None: break;
        }
        i += tokenLength(token);
        previous = token;
    }
    return out;
}

double elapsedSeconds(double nowSecondsSinceMidnight, double stamp) {
    double elapsed = nowSecondsSinceMidnight - stamp;
    if (nowSecondsSinceMidnight < stamp) elapsed += 86400.0;
    return elapsed;
}

double secondsSinceMidnight(const DateTime& t) {
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

int textLength(std::string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        count += (i == 0 || isLeadByte(static_cast<unsigned char>(text[i]))) ? 1 : 0;
    }
    return count;
}

double decimalOf(float value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double result = value;
    if (written.ec == std::errc()) std::from_chars(buffer, written.ptr, result);
    return result;
}

}  // namespace kelmar
