/*
 * Maps bytes of the code page to UTF-16 characters, tests whether a character has a byte, and
 * lowers case without the system locale. Only 0x80 to 0x9F need the table; elsewhere byte and
 * character have the same value.
 */
#include "codepage.hpp"

#include <algorithm>
#include <array>

namespace skarnel::cli {
namespace {

constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t LowerOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  // Upper and lower case lie 32 apart here: 0xC0 becomes 0xE0.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // À to Þ, not ×
  switch (c) {
    case 0x0160:  // Š
    case 0x0152:  // Œ
    case 0x017D:  // Ž
      return c + 1;
    case 0x0178:  // Ÿ
      return 0x00FF;
    default:
      return c;
  }
}

}  // namespace

char16_t CharOfByte(std::uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  return kHigh[byte - 0x80];
}

bool InCodePage(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
  // From 0x80 to 0x9F just the undefined five pass: 0x81 is in the table as itself, while 0x80 is
  // not, since that byte stands for 0x20AC.
  return std::find(kHigh.begin(), kHigh.end(), c) != kHigh.end();
}

String LowerCase(const String& text) {
  String out(text);
  for (auto& c : out) c = LowerOf(c);
  return out;
}

}  // namespace skarnel::cli
