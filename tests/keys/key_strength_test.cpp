/*
 * Holds the estimate of what guessing a key costs to known keys, and the words that report it to
 * fixed phrases. EstimateGuessCost gives two figures as powers of two: log2_form, the count of the
 * keys of that length and alphabet, and log2_guesses, which may not exceed it. The seconds follow
 * from the guesses, and DescribeDuration puts such a number into words. Most costs are checked as
 * ranges, since only the form can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "skarnel/key_strength.hpp"

namespace skarnel {
namespace {

TEST(GuessCost, CountsTheClassesTheKeyDrawsFrom) {
  struct Case {
    std::u16string_view key;
    int alphabet;
    double log2_low, log2_high;
  };
  // The form is length times log2 of the alphabet: 8 x log2(62) = 47.6 for Pa55word, and 14 x
  // log2(187) = 105.7 for the last key, whose accented letter widens the alphabet.
  const Case cases[] = {
      {u"qwert", 26, 23, 24},  // 26^5
      {u"Pa55word", 62, 47, 48},
      {u"a1!A", 95, 26, 27},
      {u"k7#Qm2$vX9@pL4&wR8*tN3^zB6!cH1%d", 95, 210, 211},
      {u"caf\u00e9caf\u00e9caf\u00e9ab", 187, 105, 106},
  };
  for (const Case& c : cases) {
    GuessCost cost = EstimateGuessCost(c.key);
    EXPECT_EQ(cost.alphabet, c.alphabet) << cost.length;
    EXPECT_GE(cost.log2_form, c.log2_low) << cost.length;
    EXPECT_LT(cost.log2_form, c.log2_high) << cost.length;
  }
}

// The passwords people pick fall long before every key of their form has been tried; a
// random key does not, and no estimate passes the count of its form.
TEST(GuessCost, JudgesThePasswordsPeoplePick) {
  if (!SKARNEL_ZXCVBN) GTEST_SKIP() << "without the estimator only the form counts";
  struct Case {
    std::u16string_view key;
    double log2_low, log2_high;
    KeyVerdict verdict;
  };
  const Case cases[] = {
      {u"password", 0, 2, KeyVerdict::kWeak},
      {u"password1", 0, 6, KeyVerdict::kWeak},
      {u"Pa55word", 0, 8, KeyVerdict::kWeak},
      {u"letmein123", 0, 12, KeyVerdict::kWeak},
      {u"qwertyuiop", 0, 12, KeyVerdict::kWeak},
      {u"zzzzzzzzzzzzz", 0, 12, KeyVerdict::kWeak},  // 2^61 by its form alone
      {u"Summer2024!", 0, 40, KeyVerdict::kWeak},
      {u"correct horse battery staple", 60, 80, KeyVerdict::kFair},
      {u"k7#Qm2$vX9@pL4&wR8*tN3^zB6!cH1%d", 180, 211, KeyVerdict::kStrong},
      {u"xq", 0, 9.5, KeyVerdict::kWeak},  // 26^2 bounds it
  };
  for (const Case& c : cases) {
    const GuessCost cost = EstimateGuessCost(c.key);
    // Narrowed only for the failure messages; the keys above are ASCII, so nothing is lost.
    const std::string key(c.key.begin(), c.key.end());
    EXPECT_GE(cost.log2_guesses, c.log2_low) << key;
    EXPECT_LT(cost.log2_guesses, c.log2_high) << key;
    EXPECT_LE(cost.log2_guesses, cost.log2_form) << key;
    EXPECT_EQ(cost.verdict, c.verdict) << key;
    EXPECT_DOUBLE_EQ(cost.seconds, std::exp2(cost.log2_guesses) / kKeySchedulesPerSecond);
  }
}

TEST(GuessCost, OnlyWhatReachesTheKeySchedule) {
  std::u16string long_key(600, u'a');
  EXPECT_EQ(EstimateGuessCost(long_key).length, 463);
  // A second key string is a second secret, of which 23 characters count.
  const GuessCost both = EstimateGuessCost(u"qwert", std::u16string(40, u'b'));
  // Five characters of the key and 23 of the 40 count, all lowercase: 28 x log2(26) = 131.6.
  EXPECT_NEAR(both.log2_form, 28 * std::log2(26.0), 1e-9);
  const GuessCost strong_pcc = EstimateGuessCost(u"qwert", u"k7#Qm2$vX9@pL4&wR8*tN3");
  // The second string has 22 mixed characters, by form 22 x log2(95) = 144.5 bits, so a gain of
  // 100 leaves room for a lower estimate.
  EXPECT_GT(strong_pcc.log2_guesses, EstimateGuessCost(u"qwert").log2_guesses + 100);
  EXPECT_EQ(EstimateGuessCost(u"").log2_guesses, 0);
}

TEST(GuessCost, DescribesDurationsInWords) {
  // The inputs fall between whole units to show the rounding: 71.6 seconds is 1.19 minutes, and a
  // year is 365.25 days. At 3e20 years only the power of ten is left.
  const std::pair<double, const char*> cases[] = {
      {0.2, "less than a second"},
      {1, "about 1 second"},
      {71.6, "about 1 minute"},
      {3 * 3600 + 100, "about 3 hours"},
      {86400 * 2.4, "about 2 days"},
      {365.25 * 86400 * 41, "about 41 years"},
      {365.25 * 86400 * 4.2e7, "about 42 million years"},
      {365.25 * 86400 * 3e20, "about 10^20 years"},
  };
  for (const auto& [seconds, words] : cases) EXPECT_EQ(DescribeDuration(seconds), words);
  EXPECT_EQ(DescribeVerdict(KeyVerdict::kWeak).substr(0, 5), "weak:");
  EXPECT_EQ(VerdictName(KeyVerdict::kWeak), "weak");
  EXPECT_EQ(VerdictName(KeyVerdict::kFair), "fair");
  EXPECT_EQ(VerdictName(KeyVerdict::kStrong), "strong");
}

}  // namespace
}  // namespace skarnel
