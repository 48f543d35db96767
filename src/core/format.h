#pragma once
// Number and text formats of the plant controller. Every number the program shows,
// packs into a fixed-width text or prints goes through this module, and every number
// read back from a text goes through the lenient reader `val`, so that rounding,
// padding and reading behave the same on every screen, in every store and on paper.
//
// Texts are UTF-8. Widths and field positions count characters (code points), not
// bytes, so a Korean name never gets split in the middle; packed number texts are
// plain ASCII, where the two are the same.
#include <string>
#include <string_view>

namespace kelmar {

/// Formats `value` with a numeric pattern such as "0", "0.0", "00.00", "0000" or
/// "0.0000000000": the zeros before the point are the minimum number of integer
/// digits (zero padded), the zeros after it the exact number of decimals. Halves go
/// away from zero, decided on the shortest decimal text of the value (so 2.675 gives
/// "2.68" although the nearest double is just below it). A value that rounds to zero
/// never shows "-". A pattern of "@" characters writes the value in its general form
/// (`formatGeneral`) right-aligned in as many characters. Characters other than '0',
/// '.' and '@' are ignored. Not-a-number prints "NaN", infinities "Inf" / "-Inf".
/// Called by every screen, store, print line and report that shows or packs a number.
std::string formatNumber(double value, std::string_view pattern);

/// The value as plain text the way the program shows a number without a pattern: at
/// most 15 significant digits, no trailing zeros, a leading "0" before a bare point
/// ("0.5", "812", "-3.25"). Called where a value is shown or stored "as it is" (the
/// defaults of the dosing parameters, entry boxes, "@" patterns).
std::string formatGeneral(double value);

/// The shortest decimal a 4-byte real stands for, as a double: 0.1f gives 0.1, not
/// 0.100000001, and 2.675f gives 2.675, so halves round the way the plant rounds them.
/// Used wherever a stored single is formatted or written back.
double decimalOf(float value);

/// Right-aligns `text` in as many characters as `atPattern` has '@' characters,
/// padding on the left with blanks; a longer text is returned unchanged. Called for
/// the "@@@@@" columns of grids, packed texts and print lines.
std::string alignRight(std::string_view text, std::string_view atPattern);

/// Right-aligns `text` in `width` characters (blanks on the left); a longer text is
/// returned unchanged. Called wherever a column width is computed rather than written.
std::string alignRight(std::string_view text, int width);

/// `text` without the blanks at either end (`blanks`: the characters that count as
/// blanks, a space unless said). The plant's texts are kept padded with spaces in
/// their fields and compared and shown without them.
std::string trimmed(std::string_view text, std::string_view blanks = " ");

/// Rounds `value` the way the plant's documents round: formats it with `pattern` and
/// reads the text back. Called by planning, the sequences and the stores whenever a
/// weight or time is rounded to a scale's decimals.
double roundWith(double value, std::string_view pattern);

/// `roundWith` with a pattern of `decimals` decimals (0 or less: whole numbers).
/// Called where the number of decimals is computed (for example the ammeter factor,
/// rounded to 10 decimals).
double roundDecimals(double value, int decimals);

/// The weight pattern of a scale with `pnt` decimal places: 0 -> "0", 1 -> "0.0",
/// any other value -> "0.00". Called by every place that shows or stores a weight.
std::string_view weightPattern(int pnt);

/// The weight pattern of a scale with `pnt` decimal places zero-padded to five
/// characters: 0 -> "00000", 1 -> "000.0", any other value -> "00.00". Called by the
/// production rows' per-bin values and the daily batch log.
std::string_view paddedWeightPattern(int pnt);

/// The lenient number reader: skips leading blanks (spaces and tabs), then reads an
/// optional sign and a decimal number (digits, at most one point, digits; no
/// exponent) and stops at the first other character; 0 when there is no number.
/// "  12.5kg" -> 12.5, "abc" -> 0, "1 2" -> 1, ".5" -> 0.5, "01235" -> 1235.
/// Called for every packed field, setting text, entry box and received number.
double val(std::string_view text);

/// The largest integer not above `value` (floor), clamped to the range of long long;
/// not-a-number gives 0. Called wherever the documents take Int of a value.
long long intFloor(double value);

/// The raw text of field `index` (1-based) of width `width` in a packed text: the
/// characters width*index-width+1 .. width*index. A field that runs past the end is
/// cut short; a field wholly past the end (or a bad index or width) is "". Called by
/// every loader that unpacks per-bin or per-setting texts.
std::string packedField(std::string_view text, int index, int width);

/// `val` of field `index` of width `width`: 0 for an empty or missing field. Called
/// by the loaders of packed number texts.
double packedValue(std::string_view text, int index, int width);

/// Writes `field` into field `index` of width `width` of `text`, which is first
/// padded with blanks up to the end of that field if it is shorter. The field text is
/// padded on the right with blanks, or cut, to exactly `width` characters, so the
/// following fields never shift. A bad index or width leaves the text unchanged.
/// Callers format numbers with `packNumber` first so that cutting never happens.
/// Called by the stores and screens that re-pack settings and per-bin values.
std::string setPackedField(std::string text, int index, int width, std::string_view field);

/// The text of a number packed into a field, and whether the writer had to change it
/// to make it fit (fewer decimals, or the largest value the field can hold).
struct PackedNumber {
    std::string text;
    bool adjusted = false;
};

/// Formats `value` with `pattern` for a field of `width` characters without ever
/// losing its magnitude: a text that is too wide is formatted again with fewer
/// decimals (zero padded up to the pattern's usual width where the pattern pads,
/// 1234.5 in "000.0" and width 5 gives "01235"); if even no decimals do not fit, the
/// largest value the field holds is written ("99999", or "-9999" for a negative
/// value); not-a-number writes the pattern's zero. `adjusted` tells the caller to log
/// the change. A text that fits is returned as the pattern makes it (not padded to
/// the width). Called by every writer of packed number texts.
PackedNumber packNumber(double value, std::string_view pattern, int width);

/// A broken-down local date and time as the clock reports it.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

/// Formats a date and time with a pattern built from "yyyy", "yy", "mm", "dd", "hh",
/// "nn" and "ss" (each number zero padded to the token's length, the year to four
/// digits); "mm" right after "hh" or right before "ss" means minutes, otherwise the
/// month. Every other character is copied as it stands: "yyyy-mm-dd", "yyyymmdd",
/// "hhmmss", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss". Called by the stores (working date,
/// folder and file names), the print lines and the mimic's clock.
std::string formatDate(const DateTime& t, std::string_view pattern);

/// Seconds between the clock stamp `stamp` and `nowSecondsSinceMidnight`, both in
/// seconds since midnight: now - stamp, plus 86400 when now is smaller (the clock
/// passed midnight). Called by every timed step of the sequences, links and screens.
double elapsedSeconds(double nowSecondsSinceMidnight, double stamp);

/// Seconds since midnight of `t`, milliseconds included. Called by the clocks to make
/// clock stamps.
double secondsSinceMidnight(const DateTime& t);

/// Number of characters (code points) in a UTF-8 text. Called by the alignment and
/// packing helpers and by screens that limit entry lengths.
int textLength(std::string_view text);

}  // namespace kelmar
