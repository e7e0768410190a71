// Base64 with line wrapping: CR LF after every line that reaches `line_len` (counted in whole
// groups, at least 10), the padded tail never followed by CR LF. The decoder skips every
// character outside the alphabet, takes "=" as the value 64 and drops an incomplete group.
//
// The text forms hold one byte per character (KeyBytes); the byte forms do the same work
// without the conversions. A `line_len` above 32764 overflows the 16-bit column count once
// a line would pass 32764 characters (overflow error, nothing returned).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skarnel/types.hpp"

namespace skarnel::text {

String Base64Encode(const String& text, Integer line_len);
String Base64Decode(const String& text);

String Base64EncodeBytes(std::span<const std::uint8_t> bytes, Integer line_len);
std::vector<std::uint8_t> Base64DecodeBytes(std::u16string_view text);
// The same into a caller's buffer, whose memory is reused when it is large enough. The byte
// forms hold the same characters one byte each; a decoded text of bytes may be UTF-8, whose
// bytes outside ASCII are skipped as the characters they encode are.
void Base64EncodeInto(std::span<const std::uint8_t> bytes, Integer line_len, String& out);
void Base64EncodeInto(std::span<const std::uint8_t> bytes, Integer line_len,
                      std::vector<std::uint8_t>& out);
void Base64DecodeInto(std::u16string_view text, std::vector<std::uint8_t>& out);
void Base64DecodeInto(std::span<const std::uint8_t> text, std::vector<std::uint8_t>& out);

}  // namespace skarnel::text
