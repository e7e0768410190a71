// The system's 8-bit code page (Windows-1252) and the KeyBytes conversion.
//
// Every byte value 0 to 255 maps to one character and back unchanged: the five bytes the
// code page leaves undefined (81, 8D, 8F, 90, 9D) map to the control characters of the same
// value. A character the code page cannot represent becomes "?". One byte per UTF-16 unit,
// so a text and its KeyBytes have the same length.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "skarnel/types.hpp"

namespace skarnel::platform {

char16_t CharOfByte(std::uint8_t b);
std::uint8_t ByteOfChar(char16_t c);

std::vector<std::uint8_t> KeyBytes(std::u16string_view text);
// Writes text.size() bytes to out.
void KeyBytesInto(std::u16string_view text, std::uint8_t* out);
String TextOfBytes(std::span<const std::uint8_t> bytes);

// UTF-8 straight to KeyBytes and back, without the UTF-16 text between: the same bytes as
// KeyBytes(TextFromUtf8(...)) and Utf8FromText(TextOfBytes(...)). KeyBytesFromUtf8 converts in
// place; false when `bytes` are not well-formed UTF-8 (they are then unspecified).
// `all_in_code_page` tells whether every character came through unchanged.
bool KeyBytesFromUtf8(std::vector<std::uint8_t>& bytes, bool& all_in_code_page);
void Utf8FromKeyBytes(std::vector<std::uint8_t>& bytes);

// Case conversion of text; covers the letters of Windows-1252 and of Latin-1 Supplement
// and Latin Extended-A. Other characters are left as they are.
String ToLower(std::u16string_view text);
String ToUpper(std::u16string_view text);

}  // namespace skarnel::platform
