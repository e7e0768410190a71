/*
 * Converts text between UTF-16, code page bytes and UTF-8, and changes its case. Decoding a byte
 * indexes kHighControls, and encoding a character searches kReverse, which is derived from that
 * same table at compile time, so the two directions agree. The UTF-8 pair takes each unit through
 * ByteOfChar or CharOfByte and leaves its result in the caller's vector. The tables are constant
 * and no other state is shared, so calls need no order.
 */
#include "platform/codepage.hpp"

#include <array>

#include "platform/utf8.hpp"
#include "platform/wipe.hpp"

namespace skarnel::platform {
namespace {

// Characters of the bytes 80 to 9F; the undefined five stay their own control character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

struct ReverseTable {
  // Characters outside 00-7F and A0-FF, sorted by character for a binary search.
  std::array<std::pair<char16_t, std::uint8_t>, 32> entries{};
  constexpr ReverseTable() {
    for (int k = 0; k < 32; ++k)
      entries[k] = {kHighControls[k], static_cast<std::uint8_t>(0x80 + k)};
    // Insertion sort that moves each byte along with its character: 0x20AC starts first, as byte
    // 80, and ends next to last, just before 0x2122.
    for (int a = 1; a < 32; ++a) {
      for (int b = a; b > 0 && entries[b - 1].first > entries[b].first; --b) {
        auto t = entries[b];
        entries[b] = entries[b - 1];
        entries[b - 1] = t;
      }
    }
  }
};
constexpr ReverseTable kReverse;

char16_t LowerOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // À-Þ, but not ×
  if (c >= 0x100 && c <= 0x17F) {
    // Must come before the parity rule below, which would turn 0x178 into 0x179.
    if (c == 0x178) return 0xFF;  // Ÿ
    // Here and from 0x179 to 0x17E the capitals are odd (0x139 gives 0x13A); in the rest of the
    // block they are even (0x100 gives 0x101).
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
    // These have no partner one step away; by parity 0x130 would wrongly become 0x131.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  return c;
}

char16_t UpperOf(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  // Also keeps 0xDF (ß), which has no capital in the ranges covered.
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 32;  // à-þ, but not ÷
  // Subtracting 32 would give 0xDF (ß); the capital of ÿ lies in the next block.
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 0) ? c - 1 : c;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  return c;
}

}  // namespace

char16_t CharOfByte(std::uint8_t b) {
  if (b < 0x80 || b >= 0xA0) return b;
  return kHighControls[b - 0x80];
}

namespace {

// Lower-bound search: lo ends at the first entry not below c, or at 32 when there is none, hence
// the bounds test before the comparison. Surrogates are not in the table, so a surrogate pair
// gives two question marks.
std::uint8_t ByteOfCharOutsideLatin1(char16_t c) {
  std::size_t lo = 0, hi = kReverse.entries.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kReverse.entries[mid].first < c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < kReverse.entries.size() && kReverse.entries[lo].first == c) {
    return kReverse.entries[lo].second;
  }
  return '?';
}

}  // namespace

std::uint8_t ByteOfChar(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  return ByteOfCharOutsideLatin1(c);
}

void KeyBytesInto(std::u16string_view text, std::uint8_t* out) {
  // Most text is in 00-7F and A0-FF, which map to themselves.
  for (char16_t c : text) {
    *out++ = (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) ? static_cast<std::uint8_t>(c)
                                                    : ByteOfCharOutsideLatin1(c);
  }
}

std::vector<std::uint8_t> KeyBytes(std::u16string_view text) {
  std::vector<std::uint8_t> out(text.size());
  KeyBytesInto(text, out.data());
  return out;
}

String TextOfBytes(std::span<const std::uint8_t> bytes) {
  String out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::uint8_t b = bytes[i];
    out[i] = (b < 0x80 || b >= 0xA0) ? b : kHighControls[b - 0x80];
  }
  return out;
}

bool KeyBytesFromUtf8(std::vector<std::uint8_t>& bytes, bool& all_in_code_page) {
  // Each unit comes from at least one byte read before it, so the bytes shrink in place.
  std::uint8_t* out = bytes.data();
  bool all_in = true;
  const bool ok =
      DecodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 [&](char16_t unit) {
                   const std::uint8_t b = ByteOfChar(unit);
                   // The round trip exposes a replaced character: 0x100 becomes "?", which decodes
                   // to 0x3F, while a real "?" comes back equal.
                   all_in = all_in && CharOfByte(b) == unit;
                   *out++ = b;
                 });
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  all_in_code_page = all_in;
  return ok;
}

void Utf8FromKeyBytes(std::vector<std::uint8_t>& bytes) {
  std::size_t size = 0;
  // Measuring first lets the result be allocated once at its exact size; byte 80, for example,
  // needs three bytes as U+20AC.
  for (std::uint8_t b : bytes) size += static_cast<std::size_t>(Utf8Length(CharOfByte(b)));
  if (size == bytes.size()) return;  // all ASCII, which UTF-8 holds as it is
  std::vector<std::uint8_t> utf8(size);
  std::uint8_t* out = utf8.data();
  for (std::uint8_t b : bytes) out = EncodeUtf8(CharOfByte(b), out);
  // Must precede the move, which gives up the old buffer and with it the last access to its
  // contents.
  SecureWipe(bytes);
  bytes = std::move(utf8);
}

String ToLower(std::u16string_view text) {
  String out(text);
  for (char16_t& c : out) c = LowerOf(c);
  return out;
}

String ToUpper(std::u16string_view text) {
  String out(text);
  for (char16_t& c : out) c = UpperOf(c);
  return out;
}

}  // namespace skarnel::platform
