#pragma once
// Code page 949 (Korean, Unified Hangul Code) at the serial and printer edges. The
// program keeps every text in UTF-8; the shipping office, the ammeter unit and the
// line printer speak CP949, where ASCII takes one byte and every Hangul syllable two.
// The conversions never fail and never throw: what cannot be converted becomes "?".
#include <string>
#include <string_view>

namespace kelmar {

/// Converts a UTF-8 text to CP949 bytes. Each character CP949 does not have (an
/// emoji, for example) and each invalid UTF-8 sequence becomes one "?". Called by the
/// serial links and the print link just before bytes are written to a port.
std::string utf8ToCp949(std::string_view utf8);

/// Converts CP949 bytes to UTF-8. Each byte that does not start a valid CP949
/// character becomes one "?" and conversion goes on with the next byte; a lead byte
/// cut off at the end becomes "?". Called by the serial links on received frames.
std::string cp949ToUtf8(std::string_view bytes);

/// The number of bytes `utf8` takes in CP949: 1 per ASCII character, 2 per Hangul
/// (or other CP949 double-byte) character, 1 per character that becomes "?". Called
/// by the print line and the serial frames, whose columns are counted in bytes.
int cp949Length(std::string_view utf8);

/// The longest start of `utf8` that takes at most `bytes` bytes in CP949, as UTF-8. A
/// double-byte character that would be split is left out (the result stops before
/// it). Called by the print line and the frames to cut a text to a byte column.
std::string cp949Left(std::string_view utf8, int bytes);

/// `utf8` cut with `cp949Left` and padded on the right with blanks so that it takes
/// exactly `bytes` bytes in CP949, as UTF-8. Called for fixed byte columns of the
/// print line and the serial frames.
std::string cp949Fit(std::string_view utf8, int bytes);

/// Whether the system's iconv has code page 949. Without it every non-ASCII
/// character converts to "?". Called once at start-up to record it in the log.
bool cp949Available();

}  // namespace kelmar
