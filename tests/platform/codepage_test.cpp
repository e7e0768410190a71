/*
 * Checks the conversions between UTF-16 text, the one-byte code page that keys are taken in, and
 * UTF-8. CharOfByte and ByteOfChar are the base mapping; the direct UTF-8 routines rewrite a byte
 * vector in place and must agree with the longer way through TextFromUtf8 or Utf8FromText.
 */
#include "platform/codepage.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/errors.hpp"

namespace skarnel::platform {
namespace {

TEST(KeyBytes, EveryByteRoundTrips) {
  std::vector<std::uint8_t> all(256);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<std::uint8_t>(b);
  String text = TextOfBytes(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(KeyBytes(text), all);
}

TEST(KeyBytes, CodePageCharacters) {
  struct Case {
    char16_t c;
    std::uint8_t b;
  };
  for (Case k : {Case{u'©', 0xA9}, Case{u'€', 0x80}, Case{u'é', 0xE9}, Case{u'Ÿ', 0x9F},
                 Case{u'\u0081', 0x81}, Case{u'\u009D', 0x9D}, Case{u'A', 0x41}}) {
    EXPECT_EQ(ByteOfChar(k.c), k.b) << static_cast<int>(k.c);
    EXPECT_EQ(CharOfByte(k.b), k.c);
  }
}

TEST(KeyBytes, UnrepresentableBecomesQuestionMark) {
  // U+0080 is lost because byte 0x80 belongs to the euro sign. The last character outside the page
  // is a surrogate pair and gives two question marks, hence five in all.
  EXPECT_EQ(KeyBytes(u"a\u0100\u0080\u4E2D\U0001F600b"),
            (std::vector<std::uint8_t>{'a', '?', '?', '?', '?', '?', 'b'}));
}

// The straight conversions give the bytes of the road through UTF-16.
TEST(KeyBytesFromUtf8, GivesTheKeyBytesOfTheDecodedText) {
  for (std::string_view utf8 :
       {"", "plain ASCII\r\n", "\u00E9t\u00E9 \u20AC \u0178", "\u0081\u009D\u00A0", "\u4E2D\u0100x",
        "a\U0001F600b", "\U0010FFFF"}) {
    String text;
    ASSERT_TRUE(TextFromUtf8(utf8, text)) << utf8;
    std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
    bool all_in = false;
    ASSERT_TRUE(KeyBytesFromUtf8(bytes, all_in)) << utf8;
    EXPECT_EQ(bytes, KeyBytes(text)) << utf8;
    // The flag must be true just when each character survives the trip to a byte and back; a
    // replaced one returns as a question mark. Empty text counts as all in.
    EXPECT_EQ(all_in, std::all_of(text.begin(), text.end(),
                                  [](char16_t c) { return CharOfByte(ByteOfChar(c)) == c; }))
        << utf8;
  }
}

TEST(KeyBytesFromUtf8, RefusesWhatTheDecoderRefuses) {
  // The last case is valid in the code page but not in UTF-8: 0xE9 opens a three-byte sequence
  // that never follows.
  for (std::string_view bad :
       {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xE2\x82", "\x80", "caf\xE9"}) {
    String text;
    EXPECT_FALSE(TextFromUtf8(bad, text));
    std::vector<std::uint8_t> bytes(bad.begin(), bad.end());
    bool all_in = true;
    EXPECT_FALSE(KeyBytesFromUtf8(bytes, all_in));
  }
}

TEST(Utf8FromKeyBytes, GivesTheUtf8OfTheText) {
  std::vector<std::uint8_t> all(256);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<std::uint8_t>(b);
  // Each vector is a copy, as the conversion overwrites it and lengthens it for bytes from 0x80
  // up.
  for (std::vector<std::uint8_t> bytes : {all, std::vector<std::uint8_t>{'a', 'b'}, {}}) {
    const std::string expected = Utf8FromText(TextOfBytes(bytes));
    Utf8FromKeyBytes(bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  }
}

TEST(CaseConversion, LettersOfTheCodePage) {
  // The signs × and ÷ sit 0x20 apart, like É and é, yet are no letters and must stay unchanged.
  EXPECT_EQ(ToLower(u"ÉCOLE Œuvre ŠŽŸ ×"), u"école œuvre šžÿ ×");
  EXPECT_EQ(ToUpper(u"école œuvre šžÿ ÷ .zqk"), u"ÉCOLE ŒUVRE ŠŽŸ ÷ .ZQK");
}

}  // namespace
}  // namespace skarnel::platform
