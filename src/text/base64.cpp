#include "text/base64.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "text/base64_tables.hpp"

namespace skarnel::text {
namespace {

constexpr Integer kMinLineLen = 10;
constexpr char kPad = '=';

// The 16-bit column count overflows when a group is added at this column.
constexpr std::size_t kColumnLimit = 32764;

template <class Char>
void PutGroup(std::array<std::uint8_t, 4>& group, Char* out) {
  base64::EncodeGroup(group);
  for (int k = 0; k < 4; ++k) out[k] = group[k];
}

// The two alphabet characters of every 12-bit value, first character first: a full group
// is two look-ups. Built from the encode table, so it gives EncodeGroup's characters.
template <class Char>
struct PairTable {
  std::array<std::array<Char, 2>, 4096> pairs{};
  constexpr PairTable() {
    for (int v = 0; v < 4096; ++v) {
      pairs[v] = {static_cast<Char>(base64::kEncodeTable[v >> 6]),
                  static_cast<Char>(base64::kEncodeTable[v & 63])};
    }
  }
};
template <class Char>
constexpr PairTable<Char> kPairs;

template <class Char>
inline void PutFullGroup(const std::uint8_t* in, Char* out) {
  const unsigned bits = (unsigned{in[0]} << 16) | (unsigned{in[1]} << 8) | in[2];
  std::memcpy(out, kPairs<Char>.pairs[bits >> 12].data(), 2 * sizeof(Char));
  std::memcpy(out + 2, kPairs<Char>.pairs[bits & 0xFFF].data(), 2 * sizeof(Char));
}

// The value of a character in the decode table. Only ASCII characters have the one-byte
// code of an alphabet character or "=": every other character (and every byte of a UTF-8
// sequence outside ASCII) is skipped.
template <class Char>
std::int16_t ValueOf(Char c) {
  return c < 0x80 ? base64::kDecodeTable[c] : base64::kSkip;
}

// The encoder for both output forms: a String, or bytes of the same characters.
template <class Out>
void EncodeInto(std::span<const std::uint8_t> bytes, Integer line_len, Out& out) {
  const Integer width = std::max(line_len, kMinLineLen);
  const std::size_t groups = bytes.size() / 3;
  const std::size_t groups_per_line = (static_cast<std::size_t>(width) + 3) / 4;
  if (static_cast<std::size_t>(width) > kColumnLimit && groups > kColumnLimit / 4) {
    platform::RaiseOverflow();
  }
  const std::size_t tail = bytes.size() % 3;
  const std::size_t breaks = groups / groups_per_line;
  out.resize(groups * 4 + breaks * 2 + (tail ? 4 : 0));

  auto* p = out.data();
  const std::uint8_t* in = bytes.data();
  for (std::size_t line = 0; line < breaks; ++line) {
    for (std::size_t g = 0; g < groups_per_line; ++g, in += 3, p += 4) PutFullGroup(in, p);
    *p++ = '\r';
    *p++ = '\n';
  }
  for (std::size_t g = breaks * groups_per_line; g < groups; ++g, in += 3, p += 4) {
    PutFullGroup(in, p);
  }
  if (tail) {
    std::array<std::uint8_t, 4> group = {in[0], tail == 2 ? in[1] : std::uint8_t{0}, 0, 0};
    PutGroup(group, p);
    p[3] = kPad;
    if (tail == 1) p[2] = kPad;
  }
}

// The decoder for both input forms: UTF-16 characters, or bytes (UTF-8 or one a character).
template <class Char>
void DecodeInto(std::span<const Char> text, std::vector<std::uint8_t>& out) {
  using base64::ShiftLeft2, base64::ShiftLeft4, base64::ShiftLeft6;
  using base64::ShiftRight2, base64::ShiftRight4;
  if (text.size() < 4) {
    out.clear();
    return;
  }
  out.resize(text.size() / 4 * 3);
  std::uint8_t* p = out.data();
  std::array<std::uint8_t, 4> q{};
  int k = 0;

  const Char* c = text.data();
  const Char* const end = c + text.size();
  while (c < end) {
    // Four plain alphabet characters in a row form a full group at once.
    if (k == 0 && end - c >= 4) {
      const std::int16_t v0 = ValueOf(c[0]), v1 = ValueOf(c[1]), v2 = ValueOf(c[2]),
                         v3 = ValueOf(c[3]);
      if (((v0 | v1 | v2 | v3) & ~63) == 0) {
        p[0] = static_cast<std::uint8_t>((v0 << 2) | (v1 >> 4));
        p[1] = static_cast<std::uint8_t>((v1 << 4) | (v2 >> 2));
        p[2] = static_cast<std::uint8_t>((v2 << 6) | v3);
        p += 3;
        c += 4;
        continue;
      }
    }
    const std::int16_t v = ValueOf(*c++);
    if (v < 0) continue;
    q[k++] = static_cast<std::uint8_t>(v);
    if (k == 4) {
      p[0] = ShiftLeft2(q[0]) | (ShiftRight4(q[1]) & 3);
      p[1] = ShiftLeft4(q[1] & 15) | (ShiftRight2(q[2]) & 15);
      p[2] = ShiftLeft6(q[2] & 3) | q[3];
      p += 3;
      if (q[3] == base64::kPadValue) --p;
      if (q[2] == base64::kPadValue) --p;
      k = 0;
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

void Base64EncodeInto(std::span<const std::uint8_t> bytes, Integer line_len, String& out) {
  EncodeInto(bytes, line_len, out);
}
void Base64EncodeInto(std::span<const std::uint8_t> bytes, Integer line_len,
                      std::vector<std::uint8_t>& out) {
  EncodeInto(bytes, line_len, out);
}

String Base64EncodeBytes(std::span<const std::uint8_t> bytes, Integer line_len) {
  String out;
  Base64EncodeInto(bytes, line_len, out);
  return out;
}

void Base64DecodeInto(std::u16string_view text, std::vector<std::uint8_t>& out) {
  DecodeInto(std::span(text.data(), text.size()), out);
}
void Base64DecodeInto(std::span<const std::uint8_t> text, std::vector<std::uint8_t>& out) {
  DecodeInto(text, out);
}

std::vector<std::uint8_t> Base64DecodeBytes(std::u16string_view text) {
  std::vector<std::uint8_t> out;
  Base64DecodeInto(text, out);
  return out;
}

String Base64Encode(const String& text, Integer line_len) {
  return Base64EncodeBytes(platform::KeyBytes(text), line_len);
}

String Base64Decode(const String& text) {
  return platform::TextOfBytes(Base64DecodeBytes(text));
}

}  // namespace skarnel::text
