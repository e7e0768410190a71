// Base64Decode on arbitrary texts: it never fails, gives at most three bytes for every four
// characters as a one-byte text, and skipping is all it does with spaces and line breaks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "text/base64.hpp"

using namespace skarnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text = fuzz::TextOfInput(std::span(data, size));
  String decoded;
  fuzz::Expect([&] { decoded = text::Base64Decode(text); }, fuzz::kNoErrors);
  fuzz::Check(decoded.size() <= text.size() / 4 * 3, "more than 3 bytes per 4 characters");
  fuzz::Check(fuzz::IsByteText(decoded), "decoded text is not one byte per character");

  // The same text with white space and line breaks put in the middle decodes the same.
  String spaced = text;
  spaced.insert(text.size() / 2, u" \r\n\t");
  String spaced_decoded;
  fuzz::Expect([&] { spaced_decoded = text::Base64Decode(spaced); }, fuzz::kNoErrors);
  fuzz::Check(spaced_decoded == decoded, "white space changed the decoded bytes");
  return 0;
}
