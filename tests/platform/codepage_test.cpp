#include "platform/codepage.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(KeyBytes(u"a\u0100\u0080\u4E2D\U0001F600b"),
            (std::vector<std::uint8_t>{'a', '?', '?', '?', '?', '?', 'b'}));
}

TEST(CaseConversion, LettersOfTheCodePage) {
  EXPECT_EQ(ToLower(u"ÉCOLE Œuvre ŠŽŸ ×"), u"école œuvre šžÿ ×");
  EXPECT_EQ(ToUpper(u"école œuvre šžÿ ÷ .zqk"), u"ÉCOLE ŒUVRE ŠŽŸ ÷ .ZQK");
}

}  // namespace
}  // namespace skarnel::platform
