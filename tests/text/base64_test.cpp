/*
 * Pins the Base64 codec in both directions, including its line breaks and its limits. The encoder
 * is checked for alphabet, padding, line width and the overflow of its column count; the decoder
 * for what it skips and how it treats odd groups. LinesOf turns an encoding into line lengths and
 * break flags, so that layout can be compared without spelling out the text. Random input comes
 * from fixed seeds and is the same on each run.
 */
#include "text/base64.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "skarnel/error.hpp"

namespace skarnel::text {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

// One character per byte of `s`.
String Latin1(std::string_view s) {
  String out;
  // The unsigned loop variable matters: as a negative char, 0xFB would widen to 0xFFFB instead of
  // 0x00FB.
  for (unsigned char c : s) out += c;
  return out;
}

// The lines of an encoding, each with whether CR LF followed it.
struct Line {
  std::size_t length;
  bool broken;
  bool operator==(const Line&) const = default;
};
// A final CR LF adds no empty line after it; it shows only as a true flag on the last line. An
// empty text has no lines.
std::vector<Line> LinesOf(const String& text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t crlf = text.find(u"\r\n", start);
    if (crlf == String::npos) {
      lines.push_back({text.size() - start, false});
      break;
    }
    lines.push_back({crlf - start, true});
    start = crlf + 2;
  }
  return lines;
}

TEST(Base64, StandardAlphabetAndPadding) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {"\xFB\xFF", "+/8="}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(Latin1(c.plain), 60), Latin1(c.encoded)) << c.encoded;
    EXPECT_EQ(Base64Decode(Latin1(c.encoded)), Latin1(c.plain)) << c.encoded;
  }
}

TEST(Base64, WrapsAfterEveryFullLineButNeverAfterTheTail) {
  struct Case {
    std::size_t bytes;
    std::vector<Line> lines;
  };
  // 45 bytes are 15 whole groups, which fill 60 characters and earn a break even with nothing
  // after them. 44 bytes also give 60 characters, but the last group is a padded tail, so no break
  // follows.
  const Case cases[] = {
      {44, {{60, false}}},
      {45, {{60, true}}},
      {46, {{60, true}, {4, false}}},
      {90, {{60, true}, {60, true}}},
      {91, {{60, true}, {60, true}, {4, false}}},
  };
  for (const Case& c : cases) {
    String encoded = Base64EncodeBytes(RandomBytes(c.bytes, 1), 60);
    EXPECT_EQ(LinesOf(encoded), c.lines) << c.bytes;
  }
  String tail_line = Base64EncodeBytes(RandomBytes(46, 2), 60);
  EXPECT_EQ(tail_line.substr(tail_line.size() - 2), u"==");
}

TEST(Base64, LineLengthIsWholeGroupsWithAFloorOfTen) {
  struct Case {
    Integer line_len;
    std::size_t width;
  };
  // The length is raised to at least 10 and then to a multiple of 4: 0 becomes 10 and then 12, 13
  // becomes 16, 61 becomes 64.
  const Case cases[] = {{-5, 12}, {0, 12},  {8, 12},  {10, 12}, {12, 12}, {13, 16},
                        {60, 60}, {61, 64}, {62, 64}, {63, 64}, {64, 64}};
  for (const Case& c : cases) {
    std::vector<Line> lines = LinesOf(Base64EncodeBytes(RandomBytes(300, 3), c.line_len));
    ASSERT_FALSE(lines.empty());
    // The last line is left out because it may be short: at width 12, the 400 characters end in a
    // line of 4. Writing k + 1 keeps the unsigned size from going below zero.
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
      EXPECT_EQ(lines[k], (Line{c.width, true})) << c.line_len << " line " << k;
    }
    EXPECT_LE(lines.back().length, c.width) << c.line_len;
  }
}

TEST(Base64, ColumnCountOverflowsPastItsSixteenBits) {
  // 8192 groups make 32768 characters, one more than a 16-bit count can hold. Lengths 32765 and
  // 32767 both round up to 32768, so no break comes in time to restart the count.
  const Bytes groups_8192 = RandomBytes(8192 * 3, 4);
  EXPECT_THROW(Base64EncodeBytes(groups_8192, 32765), RuntimeError);
  EXPECT_THROW(Base64EncodeBytes(groups_8192, 32767), RuntimeError);
  try {
    Base64EncodeBytes(groups_8192, 32765);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error_number::kOverflow);
  }
  // One group fewer, or a line that breaks at 32764, stays within the count.
  EXPECT_EQ(LinesOf(Base64EncodeBytes(RandomBytes(8191 * 3 + 2, 5), 32767)),
            (std::vector<Line>{{8192 * 4, false}}));
  // Here 8191 groups fill the line at 32764, the break restarts the count, and the last group
  // stands alone.
  EXPECT_EQ(LinesOf(Base64EncodeBytes(groups_8192, 32764)),
            (std::vector<Line>{{32764, true}, {4, false}}));
}

TEST(Base64, RoundTripsEveryLengthAndLineLength) {
  for (Integer line_len : {0, 11, 60, 76, 1000}) {
    for (std::size_t n = 0; n < 200; ++n) {
      Bytes bytes = RandomBytes(n, static_cast<unsigned>(n));
      ASSERT_EQ(Base64DecodeBytes(Base64EncodeBytes(bytes, line_len)), bytes) << n;
    }
  }
  Bytes every(256);  // the text form carries every byte value through its characters
  for (int b = 0; b < 256; ++b) every[b] = static_cast<std::uint8_t>(b);
  String text = Base64Decode(Base64EncodeBytes(every, 60));
  EXPECT_EQ(Base64Encode(text, 60), Base64EncodeBytes(every, 60));
}

TEST(Base64, DecoderSkipsEverythingOutsideTheAlphabet) {
  const Bytes bytes = RandomBytes(3000, 6);
  const String clean = Base64EncodeBytes(bytes, 60);
  const String junk = u" \t\r\n-:.*\u00E9\u20AC\u4E00\u0000\u00C1?";
  // A run of junk, often empty, goes before each character, so it also lands inside groups and
  // between CR and LF.
  std::mt19937 gen(7);
  String noisy;
  for (char16_t c : clean) {
    while (gen() % 3 == 0) noisy += junk[gen() % junk.size()];
    noisy += c;
  }
  EXPECT_EQ(Base64DecodeBytes(noisy), bytes);
}

TEST(Base64, DecoderCases) {
  struct Case {
    const char16_t* encoded;
    Bytes bytes;
  };
  // With Z as 25 and m as 38, "Zm=v" gives 25 x 4 + 2 = 0x66, then 6 x 16 = 0x60. The 64 of "="
  // lies above the six bits used and adds nothing, but in third place it costs the group a byte.
  // U+00DA is Z plus the bit 0x80, so it would pass for Z if characters were cut to seven bits.
  const Case cases[] = {
      {u"", {}},
      {u"Zm9", {}},  // three or fewer characters
      {u"===", {}},
      {u"Zm9vYmE", {'f', 'o', 'o'}},  // incomplete last group dropped
      {u"Zm9vY", {'f', 'o', 'o'}},
      {u"Zg==Zm8=", {'f', 'f', 'o'}},  // "=" does not end the text
      {u"Zm=v", {'f', 0x60}},          // "=" is the value 64 inside its group
      {u"Z=Zm", {0x64, 0x06, 0x66}},
      {u"====", {0}},
      {u"Zm9v\r\nYmFy", {'f', 'o', 'o', 'b', 'a', 'r'}},
      {u"\u00DAm9v", {}},  // a non-ASCII letter is not an alphabet letter
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Base64DecodeBytes(cases[i].encoded), cases[i].bytes) << "case " << i;
  }
}

}  // namespace
}  // namespace skarnel::text
