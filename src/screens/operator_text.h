#pragma once
// Texts the operator types for names and messages. They are stored as typed and
// go to the printer and the serial peers in code page 949, so a text must be
// wholly representable there, and names must fit their byte columns.
#include <string>

namespace kelmar {

/// True when every character of `utf8` exists in code page 949 and the text takes at
/// most `maxBytes` bytes there (0: no limit).
bool fitsCodePage949(const std::string& utf8, int maxBytes);

}  // namespace kelmar
