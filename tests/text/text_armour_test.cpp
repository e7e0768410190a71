/*
 * Follows an armoured message through its four steps: ArmourMessage wraps a body,
 * FindArmouredMessage lifts the message out of pasted text and takes off quote marks,
 * CheckKesmoText classifies what was found, and ArmouredBody returns the body. Each step takes the
 * result of the one before. The last test runs the byte overloads on UTF-8 and expects the same
 * answers.
 */
#include "skarnel/text_armour.hpp"

#include <gtest/gtest.h>

#include "platform/errors.hpp"
#include "text/armour.hpp"

namespace skarnel {
namespace {

// Has no line break at its end: the writer adds one before the footer, and ArmouredBody leaves it
// out again.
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
  // Blanks after an armour line are tolerated, other words are not, as the last case shows. A
  // message lacking its header or its footer is incomplete.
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
      // The pasted lines end in LF in most cases, yet the body comes back with CRLF between them.
      EXPECT_EQ(ArmouredBody(found), kBody);
    }
  }
}

TEST(TextArmour, QuotedEmptyLineThatLostItsBlankKeepsItsPlace) {
  // The fourth line is a bare mark without the blank that the prefix has elsewhere. Dropping it
  // would join two body lines, so it must give an empty one.
  const String found = FindArmouredMessage(
      u"> --- BEGIN KESMO MESSAGE ---\n> Version: KESMO v1.0.3\n> QUJD\n>\n> REVG\n"
      u"> --- END OF MESSAGE ---");
  EXPECT_EQ(ArmouredBody(found), u"QUJD\r\n\r\nREVG");
}

TEST(TextArmour, TextWithoutArmourLinesIsLeftAsItIs) {
  for (std::u16string_view text : {u"", u"  QUJD\nREVG  \n", u"> just a reply\n>\n"}) {
    // Blanks at the ends and quote marks stay, since without armour lines there is no message to
    // clean up.
    EXPECT_EQ(FindArmouredMessage(text), text);
  }
}

// The byte forms on UTF-8 find, classify and cut what the UTF-16 forms do.
TEST(TextArmour, ByteFormsOnUtf8AgreeWithTheTextForms) {
  const String message = ArmourMessage(kBody);
  const String pasted[] = {
      u"Gr\u00FC\u00DFe,\n" + message + u"\n\u4E2D \U0001F600",
      u"> \u00E9\n> --- BEGIN KESMO MESSAGE ---  \n> Version: KESMO v1.0.3\n> QUJD\n>\n"
      u"> REVG\n> --- END OF MESSAGE ---\n> \u20AC",
      u"--- BEGIN KESMO MESSAGE ---\nVersion: KESMO v2\nQUJD\n--- END OF MESSAGE ---",
      u"\u00E9 --- BEGIN KESMO MESSAGE ---\nQUJD\n--- END OF MESSAGE ---\t\r\nafter",
      u"--- BEGIN KESMO MESSAGE ---\r\nVersion: KESMO v1.0.3\r\nQUJD \u00E9",
      u"  QUJD\nREVG  \n",
      u"",
  };
  auto utf8 = [](std::u16string_view text) {
    const std::string bytes = platform::Utf8FromText(text);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // The vector argument picks the byte overload.
  EXPECT_EQ(ArmourMessage(utf8(kBody)), utf8(message));
  for (std::size_t i = 0; i < std::size(pasted); ++i) {
    const String found = FindArmouredMessage(pasted[i]);
    const std::vector<std::uint8_t> found_bytes = FindArmouredMessage(utf8(pasted[i]));
    EXPECT_EQ(found_bytes, utf8(found)) << "case " << i;
    const Integer kind = text::CheckKesmoText(found);
    // The kind is taken from the text form, so the cases need no expected values of their own.
    EXPECT_EQ(CheckKesmoText(found_bytes), kind) << "case " << i;
    // The body is compared for complete messages alone, as in the quote test.
    if (kind == text::kArmourValid) {
      EXPECT_EQ(ArmouredBody(found_bytes), utf8(ArmouredBody(found))) << "case " << i;
    }
  }
}

}  // namespace
}  // namespace skarnel
