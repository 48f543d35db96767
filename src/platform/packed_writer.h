#pragma once
// The one writer of numbers into fixed-width packed texts (dosing texts, setting texts,
// ammeter and slump texts). A number that does not fit its field in its pattern is written
// with fewer decimals, at worst as the largest value the field holds, so that the lenient
// reader still reads its magnitude; every such change is noted in the diagnostic log.
#include <string>
#include <string_view>

#include "core/plant.h"

namespace kelmar {

/// The field text of value in pattern, right-aligned with blanks to exactly width characters.
/// `what` names the field in the log line ("MzScBn.Mdb Bn row 1 Nak bin 3").
std::string packField(double value, std::string_view pattern, int width, std::string_view what);
/// A single real is written as the decimal it holds (the shortest text that reads back as
/// the same single), so that 1.005 stored as a single still rounds to 1.01.
std::string packField(float value, std::string_view pattern, int width, std::string_view what);
std::string packField(int value, std::string_view pattern, int width, std::string_view what);

/// How a stored row writes its values per bin. The mix designs keep their quantities
/// right-aligned with blanks, the production rows zero-padded; both are read back by
/// field through the lenient reader, which takes either, and the files in use hold them
/// so, hence the two forms.
enum class BinFill {
    Blanks,  // the scale's weight pattern ("0", "0.0", "0.00") right-aligned: 812 kg is "  812"
    Zeros,   // zero-padded to the whole field ("00000", "000.0", "00.00"): 812 kg is "00812"
};

/// The 35 bins' values as one text of 5-character fields, field b for bin b: "00000" for a
/// bin not in use, else the value in the decimals of the scale the bin feeds (a bin whose
/// scale number is out of range counts as a whole-kg bin). A value too wide for its field
/// keeps its magnitude (`packNumber`); the change is noted in the diagnostic log under
/// `category` as "bin <b> <noun> <value> does not fit ...". Used by the design store
/// (quantities per m³) and the production store (set and weighed values).
std::string packBinFields(const Plant& plant, const BinValues& values, BinFill fill, std::string_view category,
                          std::string_view noun);

/// The rest of a UTF-8 text from character `first` (1-based) on; "" past the end. Used for the
/// free text that ends a packed record (an ammeter channel's name, a port's settings).
std::string charactersFrom(std::string_view text, int first);
/// `count` characters of a UTF-8 text from character `first` (1-based), fewer at the end.
/// Used for records whose fields have different widths.
std::string characters(std::string_view text, int first, int count);

/// Where the zero offsets are kept besides setting text 22.
inline constexpr const char* kZeroOffsetsApp = "QuPanel";
inline constexpr const char* kZeroOffsetsSection = "SetG";
inline constexpr const char* kZeroOffsetsKey = "SpanEd";
inline constexpr int kZeroOffsetWidth = 6;

/// The 16 zero offsets as one text of 6-character fields (scales above
/// `ScaleCount` "000000"), as stored in setting text 22 and "SpanEd".
std::string packZeroOffsets(const Plant& plant);

}  // namespace kelmar
