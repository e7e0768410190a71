/*
 * Passes conversions to the library's UTF-8 functions and escapes control characters for messages.
 */
#include "utf8.hpp"

#include "skarnel/utf8.hpp"

namespace skarnel::cli {

bool DecodeUtf8(std::string_view in, std::u16string& out) {
  return TextFromUtf8(in, out);
}
std::string EncodeUtf8(std::u16string_view in) {
  return Utf8FromText(in);
}

std::string Printable(std::u16string_view in) {
  std::string out;
  std::size_t plain = 0;
  // Runs between controls are converted whole, which keeps surrogate pairs together; the extra
  // step at in.size() flushes the last run. "a", a newline and "b" give a\x0Ab.
  for (std::size_t i = 0; i <= in.size(); ++i) {
    const bool control = i < in.size() && (in[i] < 0x20 || (in[i] >= 0x7F && in[i] <= 0x9F));
    if (i < in.size() && !control) continue;
    out += EncodeUtf8(in.substr(plain, i - plain));
    if (control) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += {'\\', 'x', kHex[in[i] >> 4], kHex[in[i] & 0xF]};
    }
    plain = i + 1;
  }
  return out;
}

}  // namespace skarnel::cli
