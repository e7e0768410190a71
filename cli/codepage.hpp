// The 8-bit code page (Windows-1252) in which the encrypted file format stores its
// extension: one character a byte, the five bytes the code page leaves undefined standing
// for the control characters of the same value.
#pragma once

#include <cstdint>

#include "skarnel/types.hpp"

namespace skarnel::cli {

char16_t CharOfByte(std::uint8_t byte);
// Whether `c` survives the trip through one byte unchanged.
bool InCodePage(char16_t c);
// Lower case for the letters of the code page; other characters stay.
String LowerCase(const String& text);

}  // namespace skarnel::cli
