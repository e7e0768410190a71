/*
 * Runs the HE3 codec on strings by converting to bytes, coding those in place and converting back;
 * the length passed is the string's own size, so the codec relies on one byte per element.
 */
#include <cstdint>
#include <vector>

#include "compress/he3.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"

namespace skarnel::he3 {

String CompressString(const String& text, component::Poll& poll) {
  std::vector<std::uint8_t> bytes = platform::KeyBytes(text);
  HuffmanEncode(bytes, platform::ToLong(static_cast<std::int64_t>(text.size())), poll);
  return platform::TextOfBytes(bytes);
}

String DecompressString(const String& text, component::Poll& poll, Integer& status) {
  std::vector<std::uint8_t> bytes = platform::KeyBytes(text);
  HuffmanDecode(bytes, platform::ToLong(static_cast<std::int64_t>(text.size())), poll, status);
  return platform::TextOfBytes(bytes);
}

}  // namespace skarnel::he3
