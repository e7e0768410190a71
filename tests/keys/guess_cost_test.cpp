/*
 * Checks the brute-force estimate for a key, from its characters to the words that describe it.
 * EstimateGuessCost takes the characters that count and the size of the alphabet they draw on;
 * bits, seconds and verdict follow from those. The describing functions are then tried on plain
 * values, apart from any estimate.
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
    KeyVerdict verdict;
  };
  // Bits are the length times log2 of the alphabet, bracketed to within one bit: Pa55word mixes
  // both cases and digits, so 8 x log2(62) is about 47.6.
  const Case cases[] = {
      {u"qwert", 26, 23, 24, KeyVerdict::kWeak},  // 26^5: seconds
      {u"Pa55word", 62, 47, 48, KeyVerdict::kWeak},
      {u"a1!A", 95, 26, 27, KeyVerdict::kWeak},
      {u"k7#Qm2$vX9@pL4&wR8*tN3^zB6!cH1%d", 95, 210, 211, KeyVerdict::kStrong},
      {u"caf\u00e9caf\u00e9caf\u00e9ab", 187, 105, 106, KeyVerdict::kStrong},
      {u"zzzzzzzzzzzzz", 26, 61, 62, KeyVerdict::kFair},
  };
  for (const Case& c : cases) {
    GuessCost cost = EstimateGuessCost(c.key);
    EXPECT_EQ(cost.alphabet, c.alphabet) << cost.length;
    EXPECT_GE(cost.log2_guesses, c.log2_low) << cost.length;
    EXPECT_LT(cost.log2_guesses, c.log2_high) << cost.length;
    EXPECT_EQ(cost.verdict, c.verdict) << cost.length;
    EXPECT_DOUBLE_EQ(cost.seconds, std::exp2(cost.log2_guesses) / kKeySchedulesPerSecond);
  }
}

TEST(GuessCost, OnlyWhatReachesTheKeySchedule) {
  std::u16string long_key(600, u'a');
  EXPECT_EQ(EstimateGuessCost(long_key).length, 463);
  // A second key string is a second secret, of which 23 characters count.
  GuessCost both = EstimateGuessCost(u"qwert", std::u16string(40, u'b'));
  // The 5 characters of the first key and 23 of the 40 b's make 28; as both keys are lower case,
  // the alphabet stays 26.
  EXPECT_NEAR(both.log2_guesses, 28 * std::log2(26.0), 1e-9);
  EXPECT_EQ(EstimateGuessCost(u"").log2_guesses, 0);
}

TEST(GuessCost, DescribesDurationsInWords) {
  // 71.6 seconds are 1.19 minutes and are told as 1; at 3e20 years just the power of ten is left.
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
