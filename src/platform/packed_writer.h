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
