/*
 * Turns numbers into fixed-width field texts through packNumber and logs each value that had to be
 * changed to fit. It also cuts UTF-8 texts by character rather than by byte. The float and int
 * overloads convert their value and pass it to the double form. packBinFields and packZeroOffsets
 * build whole records, one field per bin or per scale, in index order.
 */
#include "platform/packed_writer.h"

#include <charconv>

#include "core/format.h"
#include "platform/diag_log.h"

namespace kelmar {

std::string packField(double value, std::string_view pattern, int width, std::string_view what) {
    const PackedNumber packed = packNumber(value, pattern, width);
    // adjusted means packNumber wrote the value with fewer decimals or capped it. The log line
    // names the field and gives both the old and the new text, so the change can be traced.
    if (packed.adjusted) {
        diag().write("packing", std::string(what) + ": " + formatGeneral(value) + " does not fit " +
                                    std::to_string(width) + " characters in \"" + std::string(pattern) +
                                    "\", written as \"" + packed.text + "\"");
    }
    return alignRight(packed.text, width);
}

std::string packField(float value, std::string_view pattern, int width, std::string_view what) {
    return packField(decimalOf(value), pattern, width, what);
}

std::string packField(int value, std::string_view pattern, int width, std::string_view what) {
    return packField(static_cast<double>(value), pattern, width, what);
}

namespace {

constexpr int kBinFieldWidth = 5;

// Picks the pattern for the scale's decimals, padded with blanks or with zeros. The last return is
// reached only for a BinFill value outside the two named ones.
std::string_view binPattern(int pnt, BinFill fill) {
    switch (fill) {
        case BinFill::Blanks: return weightPattern(pnt);
        case BinFill::Zeros: return paddedWeightPattern(pnt);
    }
    return weightPattern(pnt);
}

}  // namespace

std::string packBinFields(const Plant& plant, const BinValues& values, BinFill fill, std::string_view category,
                          std::string_view noun) {
    std::string text;
    // Every bin takes five characters, so the size of the whole text is known before the loop
    // starts.
    text.reserve(kBinCount * kBinFieldWidth);
    for (int b = 1; b <= kBinCount; ++b) {
        const BinRecord& bin = plant.bins[b];
        // A bin not in use gets five zeros, whatever its value holds, and its scale is never
        // looked up.
        if (bin.BnSe == 0) {
            text += "00000";
            continue;
        }
        // A bin in use whose scale number is out of range is packed as a whole-kg bin.
        const int pnt = OneBased<ScaleRecord, kScaleRows>::contains(bin.BnSc) ? plant.scales[bin.BnSc].Pnt : 0;
        const std::string_view pattern = binPattern(pnt, fill);
        const double value = decimalOf(values[b]);
        const PackedNumber packed = packNumber(value, pattern, kBinFieldWidth);
        if (packed.adjusted) {
            diag().write(category, "bin " + std::to_string(b) + " " + std::string(noun) + " " + formatGeneral(value) +
                                       " does not fit \"" + std::string(pattern) + "\" in five characters; packed as \"" +
                                       packed.text + "\"");
        }
        // A zero-padded field is always five characters wide already.
        text = setPackedField(std::move(text), b, kBinFieldWidth, alignRight(packed.text, kBinFieldWidth));
    }
    return text;
}

std::string charactersFrom(std::string_view text, int first) {
    std::size_t i = 0;
    // Skips first-1 characters. Each step moves one byte and then past any UTF-8 continuation
    // bytes (10xxxxxx). For "éa" with first 2, both bytes of é are skipped and "a" is returned. A
    // first of 0 or 1 returns the whole text.
    for (int skipped = 1; skipped < first && i < text.size(); ++skipped) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(text.substr(i));
}

std::string characters(std::string_view text, int first, int count) {
    const std::string rest = charactersFrom(text, first);
    std::size_t i = 0;
    // Counts count characters of the rest in the same way, so a multi-byte character is never cut
    // in half. A count of 0 or less gives "".
    for (int taken = 0; taken < count && i < rest.size(); ++taken) {
        ++i;
        while (i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80) ++i;
    }
    return rest.substr(0, i);
}

std::string packZeroOffsets(const Plant& plant) {
    std::string text;
    for (int s = 1; s <= kScaleRows; ++s) {
        // Scales past ScaleCount still get six zeros, so where each field starts does not depend
        // on ScaleCount.
        if (s > plant.ScaleCount) {
            text += "000000";
            continue;
        }
        const ScaleRecord& scale = plant.scales[s];
        // An offset too wide for its six characters would push every later scale's
        // offset out of its field; it is written with fewer decimals instead.
        // Rounded first so the 32-bit offset packs as the decimal it stands for.
        const std::string_view pattern = weightPattern(scale.Pnt);
        const PackedNumber packed = packNumber(roundWith(scale.ZeroOffset, pattern), pattern, kZeroOffsetWidth);
        if (packed.adjusted) {
            diag().write("io", "zero offset of scale " + std::to_string(s) + " (" + formatGeneral(scale.ZeroOffset) +
                                   ") stored as \"" + packed.text + "\" to fit its field");
        }
        text += alignRight(packed.text, kZeroOffsetWidth);
    }
    return text;
}

}  // namespace kelmar
