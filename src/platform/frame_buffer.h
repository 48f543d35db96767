#pragma once
// Receive buffers of the serial links. Both the shipping office and the
// ammeter unit frame their messages as STX payload ETX. The buffers hold the
// bytes as they came off the line, in code page 949: a double-byte character
// split across two reads is joined before anything converts it, and the byte
// lengths that tell the frame kinds apart are counted on the wire bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelmar {

inline constexpr char kStx = '\x02';
inline constexpr char kEtx = '\x03';

/// Length in bytes (1 or 2) of the code page 949 character starting at `pos`: 2 for a
/// lead byte 0x81..0xFE followed by a valid trail byte, 1 for anything else (ASCII, a
/// stray or cut-off lead byte). Used by the buffer limits and the site-name rule.
std::size_t cp949CharBytes(std::string_view bytes, std::size_t pos);

/// Number of characters in code page 949 bytes, each invalid byte counting as one.
/// The receive buffers are limited in characters.
std::size_t cp949CharCount(std::string_view bytes);

/// Takes at most one frame from the front of `buffer`. When an STX and an ETX are both
/// present, everything up to and including the first ETX leaves the buffer; if an STX
/// precedes that ETX, the payload is the text between the last such STX and the ETX
/// (so an earlier frame whose ETX was lost cannot swallow this one). Returns the payload,
/// possibly empty, when an ETX followed an STX; nothing otherwise. Called once per
/// receive tick by the shipping link and the ammeter link.
std::optional<std::string> takeFrame(std::string& buffer);

/// Reads a fixed field of decimal digits as the remote units send them: blanks around
/// the digits are allowed; a field holding anything else (a sign, a point, a letter,
/// nothing at all) reads 0, so a damaged field never turns into a different number.
long readDigitsField(std::string_view field);

}  // namespace kelmar
