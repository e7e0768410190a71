// The armour lines around a text message, and trimming. The host wraps a text message in
// the header, the version line and the footer; CheckKesmoText classifies a text by them
// (after trimming) and its result is what the host puts in `cse`.
//
// Each works on UTF-16 text and on bytes alike (one byte a character, or UTF-8): the armour
// and the trimmed characters are ASCII, which both byte forms hold as the same single bytes.
#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "skarnel/formats.hpp"
#include "skarnel/types.hpp"

namespace skarnel::text {

inline constexpr Integer kArmourNone = text_armour::kNone;
inline constexpr Integer kArmourValid = text_armour::kValid;
inline constexpr Integer kArmourBadVersion = text_armour::kBadVersion;
inline constexpr Integer kArmourIncomplete = text_armour::kIncomplete;

inline constexpr std::u16string_view kArmourHeader = u"--- BEGIN KESMO MESSAGE ---\r\n";
inline constexpr std::u16string_view kArmourVersionLine = u"Version: KESMO v1.0.3\r\n";
inline constexpr std::u16string_view kArmourFooter = u"\r\n--- END OF MESSAGE ---";

// Whether `c` is one of the ASCII characters of `set`; a byte above 7F never is.
template <class Char>
constexpr bool IsOneOf(Char c, std::string_view set) {
  const auto code = static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(c));
  return code < 0x80 && set.find(static_cast<char>(code)) != std::string_view::npos;
}

// Whether `text` starts or ends with the ASCII text `part`.
template <class Char>
bool StartsWith(std::basic_string_view<Char> text, std::u16string_view part) {
  return text.size() >= part.size() &&
         std::equal(part.begin(), part.end(), text.begin(), [](char16_t a, Char b) {
           return a == static_cast<std::make_unsigned_t<Char>>(b);
         });
}
template <class Char>
bool EndsWith(std::basic_string_view<Char> text, std::u16string_view part) {
  return text.size() >= part.size() && StartsWith(text.substr(text.size() - part.size()), part);
}

// Strips space, tab, CR and LF from both ends.
template <class Char>
std::basic_string_view<Char> TrimmedView(std::basic_string_view<Char> text) {
  constexpr std::string_view kTrimSet = " \t\r\n";
  std::size_t first = 0, last = text.size();
  while (first < last && IsOneOf(text[first], kTrimSet)) ++first;
  while (last > first && IsOneOf(text[last - 1], kTrimSet)) --last;
  return text.substr(first, last - first);
}

Integer CheckKesmoText(std::u16string_view text);
Integer CheckKesmoText(std::string_view text);
String TrimText(const String& text);

}  // namespace skarnel::text
