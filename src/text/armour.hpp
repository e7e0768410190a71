// The armour lines around a text message, and trimming. The host wraps a text message in
// the header, the version line and the footer; CheckKesmoText classifies a text by them
// (after trimming) and its result is what the host puts in `cse`.
#pragma once

#include <string_view>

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

Integer CheckKesmoText(const String& text);
// Strips space, tab, CR and LF from both ends.
String TrimText(const String& text);
// The same as a view into `text`.
std::u16string_view TrimmedView(std::u16string_view text);

}  // namespace skarnel::text
