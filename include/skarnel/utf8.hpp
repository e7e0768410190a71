// UTF-8 on the outside, UTF-16 inside: the conversions a host needs for texts, names and
// key files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

// False when `utf8` is not well-formed UTF-8 (bad or overlong sequences, surrogates, code
// points above U+10FFFF); `out` is then unspecified.
SKARNEL_CXX_API bool TextFromUtf8(std::string_view utf8, String& out);
// An unpaired surrogate becomes U+FFFD.
SKARNEL_CXX_API std::string Utf8FromText(std::u16string_view text);

// Whether `utf8` is well-formed UTF-8, as TextFromUtf8 judges it.
SKARNEL_CXX_API bool IsUtf8(std::string_view utf8);
// UTF-8 straight to a text's KeyBytes and back, for long texts without their UTF-16 copy: the
// same bytes as KeyBytes of TextFromUtf8's text, and as Utf8FromText(TextOfBytes(bytes)).
// KeyBytesFromUtf8 converts in place and returns false when the bytes are not well-formed
// UTF-8 (they are then unspecified); `all_in_code_page` tells whether every character came
// through unchanged, as AllInCodePage of the text would.
SKARNEL_CXX_API bool KeyBytesFromUtf8(std::vector<std::uint8_t>& bytes, bool& all_in_code_page);
SKARNEL_CXX_API void Utf8FromKeyBytes(std::vector<std::uint8_t>& bytes);

}  // namespace skarnel
