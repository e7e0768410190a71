// What the fuzz targets share: the fixed keys they decrypt with, the way an input becomes a
// text, and the checks that decide what counts as a fault. A target runs the code under test
// through Expect(): a RuntimeError whose number is not among those allowed, any other
// exception, or a broken property (Check) aborts, and libFuzzer reports the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <span>

#include "platform/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/hooks.hpp"
#include "skarnel/types.hpp"

namespace skarnel::fuzz {

// The keys of the fuzz corpora. They protect nothing; seeds and targets share them.
inline const String kKey = u"Fuzz-Corpus-Key-2718";
inline const String kPcc = u"fuzz pcc";

// The plain banner at the start of every encrypted file.
inline const String kFileBanner = u"= ZQK KESMO v1.0.3 \u00A9 VORSAN =";

// The run-time errors a decoder may end in on damaged input: overflow, out of memory,
// subscript out of range, division by zero, and the HE3 identification error.
inline constexpr std::initializer_list<std::int32_t> kDecodeErrors = {
    error_number::kOverflow, error_number::kOutOfMemory, error_number::kSubscriptOutOfRange,
    error_number::kDivisionByZero, error_number::kComponentBase};
inline constexpr std::initializer_list<std::int32_t> kNoErrors = {};

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Runs `call`. Returns true when it returned, false when it raised a RuntimeError whose
// number is in `allowed`; every other ending aborts.
template <class Call>
bool Expect(Call&& call, std::initializer_list<std::int32_t> allowed) {
  try {
    call();
    return true;
  } catch (const RuntimeError& e) {
    for (std::int32_t n : allowed) {
      if (e.number() == n) return false;
    }
    std::fprintf(stderr, "unexpected run-time error %d: %s\n", static_cast<int>(e.number()),
                 e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unexpected exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "unexpected exception of unknown type\n");
  }
  std::abort();
}

// Hooks that check every reported percentage is a whole number from 0 to 100.
inline HostHooks CheckedHooks() {
  HostHooks hooks;
  hooks.progress = [](Single percent) {
    Check(percent >= 0 && percent <= 100 && percent == static_cast<int>(percent),
          "progress outside the whole percentages 0 to 100");
  };
  return hooks;
}

// An input as a text: after a first byte with its low bit clear, one character per byte
// (the code page); with it set, UTF-16 code units, little-endian, so that characters outside
// the code page reach the code too.
inline String TextOfInput(std::span<const std::uint8_t> input) {
  if (input.empty()) return {};
  bool wide = input[0] & 1;
  input = input.subspan(1);
  if (!wide) return platform::TextOfBytes(input);
  String text;
  for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
    text += static_cast<char16_t>(input[i] | input[i + 1] << 8);
  }
  return text;
}

// True when every character of `text` is one of the code page's 256 (a one-byte text).
inline bool IsByteText(const String& text) {
  return platform::TextOfBytes(platform::KeyBytes(text)) == text;
}

}  // namespace skarnel::fuzz
