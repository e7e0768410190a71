/*
 * Turns UTF-16 text into UTF-8 for messages, converting the runs between control characters whole
 * and escaping each control character.
 */
#include "utf8.hpp"

namespace skarnel::cli {

std::string Printable(std::u16string_view in) {
  std::string out;
  std::size_t plain = 0;
  // The extra step at in.size() flushes the last run.
  for (std::size_t i = 0; i <= in.size(); ++i) {
    const bool control = i < in.size() && (in[i] < 0x20 || (in[i] >= 0x7F && in[i] <= 0x9F));
    if (i < in.size() && !control) continue;
    out += Utf8FromText(in.substr(plain, i - plain));
    if (control) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += {'\\', 'x', kHex[in[i] >> 4], kHex[in[i] & 0xF]};
    }
    plain = i + 1;
  }
  return out;
}

}  // namespace skarnel::cli
