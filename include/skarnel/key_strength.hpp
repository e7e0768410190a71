// How long guessing a key would take. The format feeds the key to the key schedule as it
// is, with no slow derivation: each guess costs an attacker one key schedule. Two estimates
// are made, and the lower one counts: how many guesses find the key when the passwords
// people pick (words, names, dates, keyboard runs, common passwords, with their usual
// changes) are tried first, as a maintained estimator judges it; and, as the bound, every
// key of the same length drawn from the character classes the key uses. The count is timed
// at the speed this library's key schedule was measured at on one processor.
#pragma once

#include <string>
#include <string_view>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

// Key schedules a second on one processor (one SetKey), measured on 2026-12-24 on an
// x86-64 server core.
inline constexpr double kKeySchedulesPerSecond = 300000;
inline constexpr std::string_view kKeyScheduleMeasured = "2026-12-24";
// Below this many guesses (2^60) a key is within reach of a determined attacker.
inline constexpr double kSafeLog2Guesses = 60;

enum class KeyVerdict { kWeak, kFair, kStrong };

struct GuessCost {
  int alphabet = 0;         // characters in the classes the key draws from
  int length = 0;           // characters that take part in the key schedule
  double log2_form = 0;     // log2 of the keys of that form: the most guesses it can take
  double log2_guesses = 0;  // log2 of the guesses that find it: at most log2_form
  double seconds = 0;       // that many at kKeySchedulesPerSecond
  KeyVerdict verdict = KeyVerdict::kWeak;
};

// The classes are those of the code page's bytes: lower-case letters (26), upper-case
// letters (26), digits (10), ASCII punctuation and space (33), and every other byte (161).
// A second key string, when given, is a second secret and adds its own guesses.
SKARNEL_CXX_API GuessCost EstimateGuessCost(std::u16string_view key, std::u16string_view pcc = {});

// "about 3 hours", "less than a second", "about 40 million years".
SKARNEL_CXX_API std::string DescribeDuration(double seconds);
// The verdict's word: "weak", "fair" or "strong".
SKARNEL_CXX_API std::string_view VerdictName(KeyVerdict verdict);
// One line for a person: the word, then what it means ("weak: ...").
SKARNEL_CXX_API std::string_view DescribeVerdict(KeyVerdict verdict);

}  // namespace skarnel
