/*
 * Hands conversions between text and bytes to the platform layer.
 */
#include "skarnel/codepage.hpp"

#include "platform/codepage.hpp"

namespace skarnel {

std::vector<std::uint8_t> KeyBytes(std::u16string_view text) {
  return platform::KeyBytes(text);
}
String TextOfBytes(std::span<const std::uint8_t> bytes) {
  return platform::TextOfBytes(bytes);
}
// A character without a byte of its own comes back as another one.
bool InCodePage(char16_t c) {
  return platform::CharOfByte(platform::ByteOfChar(c)) == c;
}
// Empty text passes.
bool AllInCodePage(std::u16string_view text) {
  for (char16_t c : text) {
    if (!InCodePage(c)) return false;
  }
  return true;
}

}  // namespace skarnel
