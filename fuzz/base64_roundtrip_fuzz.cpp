// Base64Encode at any line length, then Base64Decode, gives the bytes back. The first two
// input bytes are the line length (signed, little-endian). The encoded lines hold whole groups,
// each full line ends with CR LF, and only a line length above 32764 with at least 8192 full
// groups overflows the column count.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "skarnel/error.hpp"
#include "text/base64.hpp"

using namespace skarnel;

namespace {

constexpr std::size_t kGroupsBeforeOverflow = 8192;  // 8192 * 4 passes 32767

// Checks the layout of `encoded` for `n` input bytes: lines of `width` characters, each
// followed by CR LF, then the rest without a line break.
void CheckLayout(const String& encoded, std::size_t n, std::size_t width) {
  std::size_t groups = n / 3;
  std::size_t breaks = groups * 4 / width;
  std::size_t chars = (n + 2) / 3 * 4;
  fuzz::Check(encoded.size() == chars + 2 * breaks, "encoded length");
  for (std::size_t i = 0, line = 0; i < encoded.size(); ++i) {
    std::size_t column = i % (width + 2);
    if (line < breaks && column >= width) {
      fuzz::Check(encoded[i] == (column == width ? u'\r' : u'\n'), "line break missing");
      if (column == width + 1) ++line;
    } else {
      fuzz::Check(encoded[i] != u'\r' && encoded[i] != u'\n', "line break out of place");
    }
  }
  fuzz::Check(n % 3 == 0 || encoded.back() == u'=', "tail without padding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto line_len = static_cast<Integer>(data[0] | data[1] << 8);
  const String bytes = platform::TextOfBytes(std::span(data + 2, size - 2));
  bool overflows = line_len > 32764 && bytes.size() / 3 >= kGroupsBeforeOverflow;

  String encoded;
  bool returned = fuzz::Expect(
      [&] { encoded = text::Base64Encode(bytes, line_len); },
      overflows ? std::initializer_list<std::int32_t>{error_number::kOverflow} : fuzz::kNoErrors);
  fuzz::Check(returned != overflows, "overflow of the column count not raised");
  if (!returned) return 0;

  std::size_t width = (std::max<int>(line_len, 10) + 3) / 4 * 4;
  CheckLayout(encoded, bytes.size(), width);
  String decoded;
  fuzz::Expect([&] { decoded = text::Base64Decode(encoded); }, fuzz::kNoErrors);
  fuzz::Check(decoded == bytes, "round trip changed the bytes");
  return 0;
}
