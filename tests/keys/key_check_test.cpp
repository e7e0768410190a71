#include "keys/key_check.hpp"

#include <gtest/gtest.h>

#include "skarnel/error.hpp"

namespace skarnel::keys {
namespace {

// The block scan in its plain form: refused when, for some p up to n / 2, every block of p
// characters after the first equals the first (a shorter tail block never does).
bool RefusedByBlockScan(const String& key) {
  const std::size_t n = key.size();
  if (n < 5) return true;
  for (std::size_t p = 1; p <= n / 2; ++p) {
    bool all_equal = true;
    for (std::size_t s = p; s < n && all_equal; s += p) {
      all_equal = s + p <= n && key.compare(s, p, key, 0, p) == 0;
    }
    if (all_equal) return true;
  }
  return false;
}

void ExpectOverflow(auto&& call) {
  try {
    call();
    FAIL() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error_number::kOverflow);
  }
}

TEST(IsValidKey, Cases) {
  struct Case {
    const char16_t* key;
    Boolean valid;
  };
  const Case cases[] = {
      {u"", kFalse},       {u"abcd", kFalse},   {u"abcde", kTrue},   {u"aaaaa", kFalse},
      {u"abcabc", kFalse}, {u"abcabca", kTrue}, {u"abcABC", kTrue},  {u"ababab", kFalse},
      {u"abababa", kTrue}, {u"abab", kFalse},   {u"éééééé", kFalse}, {u"xyzxyzxyzxyz", kFalse},
      {u"aaaaab", kTrue},  {u"abaaba", kFalse}, {u"aabaab", kFalse},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(IsValidKey(cases[i].key), cases[i].valid) << "case " << i;
  }
}

TEST(IsValidKey, AgreesWithTheBlockScanOnAllShortTwoLetterKeys) {
  for (std::size_t n = 1; n <= 14; ++n) {
    for (unsigned bits = 0; bits < (1u << n); ++bits) {
      String key;
      for (std::size_t k = 0; k < n; ++k) key += (bits >> k & 1) ? u'b' : u'a';
      ASSERT_EQ(IsValidKey(key), RefusedByBlockScan(key) ? kFalse : kTrue)
          << "pattern " << bits << ", length " << n;
    }
  }
}

TEST(IsValidKey, SixteenBitLimits) {
  ExpectOverflow([] { IsValidKey(String(32768, u'x') + u"y"); });
  // A refused key of 32767 characters steps its block position past 32767.
  ExpectOverflow([] { IsValidKey(String(32767, u'a')); });
  String block7 = u"abcdefg";
  String repeated7;
  for (int k = 0; k < 32767 / 7; ++k) repeated7 += block7;
  ExpectOverflow([&] { IsValidKey(repeated7); });
  EXPECT_EQ(IsValidKey(String(32766, u'a') + u"b"), kTrue);
  EXPECT_EQ(IsValidKey(String(32766, u'a')), kFalse);
}

TEST(KeyQuality, Scores) {
  struct Case {
    const char16_t* key;
    Integer score;
  };
  const Case cases[] = {
      {u"abcde", 15},
      {u"AbCdE", 18},
      {u"aB1!x", 38},  // 15, 18, 25.2 -> 25, 37.5 -> 38
      {u"abc!e", 22},  // 22.5 rounds to the even 22
      {u"abcdefghi1", 42},
      {u"1234567890", 30},  // a digit needs a letter
      {u"12345!", 27},
      {u"abcdé", 22},       // a letter outside ASCII counts as special
      {u"[]^_`", 15},       // neither letter, digit nor special
      {u"abcd\u4E00", 22},  // not in the code page: "?" is special
      {u"aaaaa", 0},
      {u"abcdefghijklmnopqrstuvwxyzabcdefgh", 100},
      {u"abcdefghijklmnopqrstuvwxyzabcdefg", 99},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(KeyQuality(cases[i].key), cases[i].score) << "case " << i;
  }
}

TEST(KeyQuality, SixteenBitLimits) {
  EXPECT_EQ(KeyQuality(String(10922, u'a')), 0);
  ExpectOverflow([] { KeyQuality(String(10923, u'a')); });          // even though refused
  ExpectOverflow([] { KeyQuality(String(10920, u'a') + u"Bc"); });  // 32766 x 1.2
  EXPECT_EQ(KeyQuality(String(10921, u'a') + u"b"), 100);
}

}  // namespace
}  // namespace skarnel::keys
