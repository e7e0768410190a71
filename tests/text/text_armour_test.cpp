#include "skarnel/text_armour.hpp"

#include <gtest/gtest.h>

#include "text/armour.hpp"

namespace skarnel {
namespace {

constexpr char16_t kBody[] = u"QUJD\r\nREVG";

TEST(TextArmour, WrittenMessageIsFoundAndItsBodyTakenBack) {
  const String message = ArmourMessage(kBody);
  EXPECT_EQ(message,
            u"--- BEGIN KESMO MESSAGE ---\r\nVersion: KESMO v1.0.3\r\nQUJD\r\nREVG\r\n"
            u"--- END OF MESSAGE ---\r\n");
  const String found = FindArmouredMessage(u"Hi,\n\n" + message + u"\nBye");
  EXPECT_EQ(text::CheckKesmoText(found), text::kArmourValid);
  EXPECT_EQ(ArmouredBody(found), kBody);
}

TEST(TextArmour, QuotePrefixIsRemovedFromTheMessageLinesOnly) {
  struct Case {
    std::u16string_view pasted;
    Integer armour;
  };
  const Case cases[] = {
      {u"> Alice wrote:\n> --- BEGIN KESMO MESSAGE ---\n> Version: KESMO v1.0.3\n> QUJD\n"
       u"> REVG\n> --- END OF MESSAGE ---\n> bye",
       text::kArmourValid},
      {u">> --- BEGIN KESMO MESSAGE ---  \r\n>> Version: KESMO v1.0.3\r\n>> QUJD\r\n>> REVG\r\n"
       u">> --- END OF MESSAGE ---\r\n",
       text::kArmourValid},
      {u"\t--- BEGIN KESMO MESSAGE ---\n\tVersion: KESMO v1.0.3\n\tQUJD\n\tREVG\n"
       u"\t--- END OF MESSAGE ---",
       text::kArmourValid},
      {u"> --- BEGIN KESMO MESSAGE ---\n> Version: KESMO v1.0.3\n> QUJD\n> REVG\n",
       text::kArmourIncomplete},
      {u"> Version: KESMO v1.0.3\n> QUJD\n> REVG\n> --- END OF MESSAGE ---",
       text::kArmourIncomplete},
      {u"> > --- BEGIN KESMO MESSAGE --- and more\n", text::kArmourNone},
  };
  for (const Case& c : cases) {
    const String found = FindArmouredMessage(c.pasted);
    EXPECT_EQ(text::CheckKesmoText(found), c.armour) << std::string(found.begin(), found.end());
    if (c.armour == text::kArmourValid) {
      EXPECT_EQ(ArmouredBody(found), kBody);
    }
  }
}

TEST(TextArmour, QuotedEmptyLineThatLostItsBlankKeepsItsPlace) {
  const String found = FindArmouredMessage(
      u"> --- BEGIN KESMO MESSAGE ---\n> Version: KESMO v1.0.3\n> QUJD\n>\n> REVG\n"
      u"> --- END OF MESSAGE ---");
  EXPECT_EQ(ArmouredBody(found), u"QUJD\r\n\r\nREVG");
}

TEST(TextArmour, TextWithoutArmourLinesIsLeftAsItIs) {
  for (std::u16string_view text : {u"", u"  QUJD\nREVG  \n", u"> just a reply\n>\n"}) {
    EXPECT_EQ(FindArmouredMessage(text), text);
  }
}

}  // namespace
}  // namespace skarnel
