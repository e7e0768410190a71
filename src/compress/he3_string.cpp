/*
 * Runs the HE3 codec on strings by turning the text into bytes, coding them in place and turning
 * the result back into text.
 */
#include <cstdint>
#include <vector>

#include "compress/he3.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"

namespace skarnel::compress {

String CompressString(const String& text, engine::Poll& poll) {
  std::vector<std::uint8_t> bytes = platform::KeyBytes(text);
  // An abort leaves `bytes` unchanged, so the result is then made from the uncoded bytes.
  HuffmanEncode(bytes, platform::ToLong(static_cast<std::int64_t>(text.size())), poll);
  return platform::TextOfBytes(bytes);
}

String DecompressString(const String& text, engine::Poll& poll, Integer& status) {
  std::vector<std::uint8_t> bytes = platform::KeyBytes(text);
  HuffmanDecode(bytes, platform::ToLong(static_cast<std::int64_t>(text.size())), poll, status);
  return platform::TextOfBytes(bytes);
}

}  // namespace skarnel::compress
