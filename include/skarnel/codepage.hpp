// The component's 8-bit code page (Windows-1252), for hosts that read or show what the
// formats store as bytes: every byte value 0 to 255 is one character and back unchanged;
// a character the code page cannot represent becomes "?".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

SKARNEL_CXX_API std::vector<std::uint8_t> KeyBytes(std::u16string_view text);
SKARNEL_CXX_API String TextOfBytes(std::span<const std::uint8_t> bytes);
// Whether `c` survives the trip through one byte unchanged.
SKARNEL_CXX_API bool InCodePage(char16_t c);
// Whether every character of `text` does: keys and names that hold others lose them.
SKARNEL_CXX_API bool AllInCodePage(std::u16string_view text);

}  // namespace skarnel
