/*
 * Checks how a pasted text is recognised as an armoured message. TrimText cuts white space off the
 * ends, and CheckKesmoText classifies what is left by its begin line, version line, end line and
 * length. The fixed lines come from the header under test, so the tables follow if these change.
 */
#include "text/armour.hpp"

#include <gtest/gtest.h>

namespace skarnel::text {
namespace {

const String kHeader(kArmourHeader);
const String kVersion(kArmourVersionLine);
const String kFooter(kArmourFooter);

TEST(TrimText, StripsOnlySpaceTabCrLfAtTheEnds) {
  struct Case {
    String in, out;
  };
  // The zero characters need the explicit length 5, as a plain literal would end at the first.
  // They stay, as do form feed, vertical tab and no-break space.
  const Case cases[] = {
      {u"", u""},
      {u" \t\r\n \n", u""},
      {u"\r\n\t abc def \t\r\n", u"abc def"},
      {u"a\r\n\tb", u"a\r\n\tb"},
      {String(u"\0abc\0", 5), String(u"\0abc\0", 5)},
      {u"\f\vabc\u00A0", u"\f\vabc\u00A0"},
      {u" x ", u"x"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(TrimText(cases[i].in), cases[i].out) << "case " << i;
  }
}

TEST(CheckKesmoText, ClassifiesByHeaderFooterLengthAndVersion) {
  struct Case {
    String text;
    Integer code;
  };
  // A wrong version is reported only with both outer lines present. A begin line in lower case or
  // with a trailing space does not count, so the intact end line makes the text incomplete.
  const Case cases[] = {
      {kHeader + kVersion + u"x" + kFooter, kArmourValid},  // exactly 77 characters
      {kHeader + kVersion + kFooter, kArmourNone},          // 76
      {u"\r\n \t" + kHeader + kVersion + u"QUJD\r\n" + kFooter + u"\r\n\r\n ", kArmourValid},
      {kHeader + u"Version: KESMO v1.0.4\r\n" + u"body" + kFooter, kArmourBadVersion},
      {kHeader + u"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=" + kFooter, kArmourBadVersion},
      {u"--- begin kesmo message ---\r\n" + kVersion + u"body" + kFooter, kArmourIncomplete},
      {u"--- BEGIN KESMO MESSAGE --- \r\n" + kVersion + u"body" + kFooter, kArmourIncomplete},
      {kHeader + kVersion + u"body", kArmourIncomplete},
      {u"body" + kFooter, kArmourIncomplete},
      {kFooter.substr(2), kArmourNone},  // the end line alone is trimmed of its CR LF
      {u"--- BEGIN KESMO MESSAGE ---\r\n--- END OF MESSAGE ---", kArmourNone},  // overlap
      {String(500, u'A'), kArmourNone},
      {u"", kArmourNone},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CheckKesmoText(cases[i].text), cases[i].code) << "case " << i;
  }
}

}  // namespace
}  // namespace skarnel::text
