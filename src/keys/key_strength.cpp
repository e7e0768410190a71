/*
 * Estimates what guessing a key and its pcc costs, and puts the result into words.
 * EstimateGuessCost measures each string with FormOf, which bounds the cost by length and
 * character classes and lets PickedLog2 lower it. The figures are base-2 logarithms, so the two
 * strings' costs add where the guess counts multiply. DescribeDuration and the verdict functions
 * turn the results into text.
 */
#include "skarnel/key_strength.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/codepage.hpp"
#include "platform/secret_memory.hpp"

#if SKARNEL_ZXCVBN
#include <zxcvbn.h>
#endif

namespace skarnel {
namespace {

// Only this many characters of each string reach the key schedule.
constexpr std::size_t kKeyReach = 463;
constexpr std::size_t kPccReach = 23;
// From this figure up a key is strong; below it, fair or weak.
constexpr double kStrongLog2Guesses = 80;

struct Form {
  int alphabet = 0;
  int length = 0;
  double log2 = 0;         // every string of this length and these classes
  double log2_picked = 0;  // the estimator's figure, never above log2
};

// log2 of the guesses that find `bytes` when the words, names, dates, keyboard runs and
// common passwords that people pick are tried first; `bound` where the build has no
// estimator. The estimator reads UTF-8, in secret memory as the bytes are.
double PickedLog2([[maybe_unused]] const platform::SecretBytes& bytes, double bound) {
#if SKARNEL_ZXCVBN
  platform::SecretBytes utf8;
  // Three bytes is the longest encoding of one UTF-16 unit, and one more holds the terminator, so
  // the buffer never has to grow.
  utf8.reserve(3 * bytes.size() + 1);
  for (std::uint8_t b : bytes) {
    const char16_t c = platform::CharOfByte(b);
    if (c < 0x80) {
      utf8.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
      utf8.push_back(static_cast<std::uint8_t>(0xC0 | c >> 6));
      utf8.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
      // The euro sign, byte 0x80, is U+20AC and becomes E2 82 AC.
      utf8.push_back(static_cast<std::uint8_t>(0xE0 | c >> 12));
      utf8.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
  }
  utf8.push_back(0);
  const double bits = ZxcvbnMatch(reinterpret_cast<const char*>(utf8.data()), nullptr, nullptr);
  // The estimator may count more than the plain form allows; the clamp keeps log2_picked within
  // log2.
  return std::clamp(bits, 0.0, bound);
#else
  return bound;
#endif
}

Form FormOf(std::u16string_view text, std::size_t reach) {
  // Characters past the reach add nothing to the key schedule, so they must not raise the
  // estimate.
  const std::u16string_view reached = text.substr(0, reach);
  platform::SecretBytes bytes(reached.size());
  platform::KeyBytesInto(reached, bytes.data());
  bool lower = false, upper = false, digit = false, punct = false, other = false;
  for (std::uint8_t b : bytes) {
    if (b >= 'a' && b <= 'z') {
      lower = true;
    } else if (b >= 'A' && b <= 'Z') {
      upper = true;
    } else if (b >= '0' && b <= '9') {
      digit = true;
    } else if (b >= ' ' && b <= '~') {
      punct = true;
    } else {
      other = true;
    }
  }
  Form form;
  // The five classes add up to all 256 byte values, 95 of them printable ASCII. "abc123" has 26 +
  // 10 = 36, so its log2 is 6 * 5.17, about 31.
  form.alphabet = 26 * lower + 26 * upper + 10 * digit + 33 * punct + 161 * other;
  form.length = static_cast<int>(bytes.size());
  // An empty string keeps log2 at 0; zero times the logarithm of zero would be NaN.
  if (form.alphabet > 0) form.log2 = form.length * std::log2(form.alphabet);
  form.log2_picked = PickedLog2(bytes, form.log2);
  return form;
}

}  // namespace

GuessCost EstimateGuessCost(std::u16string_view key, std::u16string_view pcc) {
  Form k = FormOf(key, kKeyReach);
  Form p = FormOf(pcc, kPccReach);
  GuessCost cost;
  cost.alphabet = k.alphabet;
  cost.length = k.length;
  cost.log2_form = k.log2 + p.log2;
  cost.log2_guesses = k.log2_picked + p.log2_picked;
  cost.seconds = std::exp2(cost.log2_guesses) / kKeySchedulesPerSecond;
  // The limits belong to the higher verdict: exactly 80 is strong.
  cost.verdict = cost.log2_guesses < kSafeLog2Guesses     ? KeyVerdict::kWeak
                 : cost.log2_guesses < kStrongLog2Guesses ? KeyVerdict::kFair
                                                          : KeyVerdict::kStrong;
  return cost;
}

std::string DescribeDuration(double seconds) {
  // Written as a negation so that NaN ends here too.
  if (!(seconds >= 1)) return "less than a second";
  struct Unit {
    double seconds;
    const char* one;
    const char* many;
  };
  static constexpr double kYear = 365.25 * 86400;
  static constexpr std::array<Unit, 5> kUnits{{{1, "second", "seconds"},
                                               {60, "minute", "minutes"},
                                               {3600, "hour", "hours"},
                                               {86400, "day", "days"},
                                               {kYear, "year", "years"}}};
  // Searches from years down to seconds. As seconds is at least 1 here, a unit is always found.
  auto it = std::find_if(kUnits.rbegin(), kUnits.rend(),
                         [&](const Unit& u) { return seconds >= u.seconds; });
  // Rounded after the unit is chosen, so 3599 seconds reads "about 60 minutes", not an hour.
  double count = std::round(seconds / it->seconds);
  char text[64];
  if (it->seconds == kYear && count >= 1000) {
    static constexpr std::array<const char*, 4> kScales{"thousand", "million", "billion",
                                                        "trillion"};
    // One step for each factor of 1000: 5,200,000 years gives scale 2 and "about 5 million years".
    // A count of at least 1000 keeps the index scale - 1 from going below 0.
    int scale = std::min<int>(static_cast<int>(std::log10(count) / 3), kScales.size());
    // Past 999 trillion only the power of ten is given: 3e17 years reads "about 10^17 years".
    if (scale == static_cast<int>(kScales.size()) && count >= 1e15) {
      std::snprintf(text, sizeof text, "about 10^%.0f years", std::floor(std::log10(count)));
      return text;
    }
    std::snprintf(text, sizeof text, "about %.0f %s years",
                  std::round(count / std::pow(1000, scale)), kScales[scale - 1]);
    return text;
  }
  std::snprintf(text, sizeof text, "about %.0f %s", count, count == 1 ? it->one : it->many);
  return text;
}

std::string_view VerdictName(KeyVerdict verdict) {
  const std::string_view line = DescribeVerdict(verdict);
  // The name is the text before the colon, so each line in DescribeVerdict must keep that form.
  // The view points into a string literal and stays valid.
  return line.substr(0, line.find(':'));
}

std::string_view DescribeVerdict(KeyVerdict verdict) {
  switch (verdict) {
    case KeyVerdict::kWeak:
      return "weak: within reach of guessing; use a long random key";
    case KeyVerdict::kFair:
      return "fair: out of reach of one processor, not of many working together";
    case KeyVerdict::kStrong:
      return "strong: out of reach of guessing";
  }
  return {};
}

}  // namespace skarnel
