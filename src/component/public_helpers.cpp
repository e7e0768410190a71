/*
 * Forwards the public helper calls to the platform, cipher and component layers, which do the
 * conversion, wiping and message lookup. Only the code page test is worked out here, one UTF-16
 * unit at a time, from the platform's two character conversions.
 */
#include "cipher/kernels.hpp"
#include "engine/status.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/utf8.hpp"
#include "platform/wipe.hpp"
#include "skarnel/cipher_loops.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/status.hpp"
#include "skarnel/utf8.hpp"
#include "skarnel/wipe.hpp"

namespace skarnel {

std::string CipherLoopsInUse() {
  // The two directions are chosen separately, so the text can name different forms for encrypting
  // and decrypting.
  const cipher::LoopChoice c = cipher::ChosenLoops();
  return std::string("encrypt ") + cipher::EncryptForms()[c.encrypt].name + ", decrypt " +
         cipher::DecryptForms()[c.decrypt].name;
}

void SecureWipe(void* data, std::size_t size) {
  // The qualifier matters: a bare SecureWipe would call this function again without end.
  platform::SecureWipe(data, size);
}

std::vector<std::uint8_t> KeyBytes(std::u16string_view text) {
  return platform::KeyBytes(text);
}
String TextOfBytes(std::span<const std::uint8_t> bytes) {
  return platform::TextOfBytes(bytes);
}
bool InCodePage(char16_t c) {
  // A unit belongs to the code page when the trip to a byte and back returns it unchanged.
  return platform::CharOfByte(platform::ByteOfChar(c)) == c;
}
bool AllInCodePage(std::u16string_view text) {
  // Stops at the first unit outside; an empty text passes.
  for (char16_t c : text) {
    if (!InCodePage(c)) return false;
  }
  return true;
}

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

std::optional<String> StatusMessage(Integer code, const String& error_detail) {
  return component::StatusMessage(code, error_detail);
}

}  // namespace skarnel
