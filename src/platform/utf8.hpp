// The UTF-8 decoder and encoder that every conversion between UTF-8 and the component's texts
// shares: to UTF-16 and back, and straight to a text's KeyBytes and back.
#pragma once

#include <string_view>

namespace skarnel::platform {

// Calls `unit(c)` for each UTF-16 unit of `text` in order, each after the whole UTF-8
// sequence it comes from has been read. Returns false at the first malformed sequence (bad or
// overlong sequences, surrogates, code points above U+10FFFF).
template <class Unit>
bool DecodeUtf8(std::string_view text, Unit&& unit) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto b0 = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t c;
    if (b0 < 0x80) {
      unit(static_cast<char16_t>(b0));
      ++i;
      continue;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2, c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3, c = b0 & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(static_cast<char16_t>(0xD800 + (c >> 10)));
      unit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      unit(static_cast<char16_t>(c));
    }
  }
  return true;
}

// The number of UTF-8 bytes of code point `c`.
constexpr int Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 bytes of code point `c` at `out`; returns the position after them.
template <class Byte>
Byte* EncodeUtf8(char32_t c, Byte* out) {
  auto put = [&](char32_t b) { *out++ = static_cast<Byte>(b); };
  switch (Utf8Length(c)) {
    case 1:
      put(c);
      break;
    case 2:
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
      break;
    case 3:
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
      break;
    default:
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace skarnel::platform
