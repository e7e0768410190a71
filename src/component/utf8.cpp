/*
 * Passes the public UTF-8 calls on to the platform layer. The two key byte conversions rewrite the
 * caller's buffer in place, and the validity check runs the decoder with a sink that drops each
 * unit.
 */
#include "skarnel/utf8.hpp"

#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/utf8.hpp"

namespace skarnel {

bool TextFromUtf8(std::string_view utf8, String& out) {
  return platform::TextFromUtf8(utf8, out);
}
std::string Utf8FromText(std::u16string_view text) {
  return platform::Utf8FromText(text);
}
bool IsUtf8(std::string_view utf8) {
  return platform::DecodeUtf8(utf8, [](char16_t) {});
}
bool KeyBytesFromUtf8(std::vector<std::uint8_t>& bytes, bool& all_in_code_page) {
  return platform::KeyBytesFromUtf8(bytes, all_in_code_page);
}
void Utf8FromKeyBytes(std::vector<std::uint8_t>& bytes) {
  platform::Utf8FromKeyBytes(bytes);
}

}  // namespace skarnel
