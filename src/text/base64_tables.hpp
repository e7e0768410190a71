// The pieces of the Base64 codec: the byte shifts, the two tables and the split of three
// bytes into four alphabet characters. All are compile-time constants; the tables carry
// nothing from one call to the next.
#pragma once

#include <array>
#include <cstdint>

namespace skarnel::text::base64 {

constexpr std::uint8_t ShiftLeft2(std::uint8_t x) {
  return static_cast<std::uint8_t>(x * 4);
}
constexpr std::uint8_t ShiftLeft4(std::uint8_t x) {
  return static_cast<std::uint8_t>(x * 16);
}
constexpr std::uint8_t ShiftLeft6(std::uint8_t x) {
  return static_cast<std::uint8_t>(x * 64);
}
constexpr std::uint8_t ShiftRight2(std::uint8_t x) {
  return x / 4;
}
constexpr std::uint8_t ShiftRight4(std::uint8_t x) {
  return x / 16;
}
constexpr std::uint8_t ShiftRight6(std::uint8_t x) {
  return x / 64;
}

using EncodeTable = std::array<std::uint8_t, 64>;
using DecodeTable = std::array<std::int16_t, 256>;

inline constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::int16_t kPadValue = 64;  // "=" inside a group
inline constexpr std::int16_t kSkip = -1;      // every character outside the alphabet

constexpr EncodeTable BuildEncodeTable() {
  EncodeTable table{};
  for (int k = 0; k < 64; ++k) table[k] = static_cast<std::uint8_t>(kAlphabet[k]);
  return table;
}

constexpr DecodeTable BuildDecodeTable() {
  DecodeTable table{};
  table.fill(kSkip);
  for (int k = 0; k < 64; ++k) table[static_cast<std::uint8_t>(kAlphabet[k])] = k;
  table['='] = kPadValue;
  return table;
}

inline constexpr EncodeTable kEncodeTable = BuildEncodeTable();
inline constexpr DecodeTable kDecodeTable = BuildDecodeTable();

// Rewrites three data bytes in group[0..2] as four alphabet characters in group[0..3].
constexpr void EncodeGroup(std::array<std::uint8_t, 4>& group) {
  const std::uint8_t b0 = group[0], b1 = group[1], b2 = group[2];
  group[0] = kEncodeTable[ShiftRight2(b0)];
  group[1] = kEncodeTable[ShiftLeft4(b0 & 3) | (ShiftRight4(b1) & 15)];
  group[2] = kEncodeTable[ShiftLeft2(b1 & 15) | (ShiftRight6(b2) & 3)];
  group[3] = kEncodeTable[b2 & 63];
}

}  // namespace skarnel::text::base64
