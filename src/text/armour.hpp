// The armour lines around a text message, and trimming. The host wraps a text message in
// the header, the version line and the footer; CheckKesmoText classifies a text by them
// (after trimming) and its result is what the host puts in `cse`.
#pragma once

#include <string_view>

#include "skarnel/types.hpp"

namespace skarnel::text {

inline constexpr Integer kArmourNone = 0;        // neither header nor footer, or too short
inline constexpr Integer kArmourValid = 1;       // header, version line, body, footer
inline constexpr Integer kArmourBadVersion = 2;  // another line after the header
inline constexpr Integer kArmourIncomplete = 3;  // a header without footer, or the reverse

inline constexpr std::u16string_view kArmourHeader = u"--- BEGIN KESMO MESSAGE ---\r\n";
inline constexpr std::u16string_view kArmourVersionLine = u"Version: KESMO v1.0.3\r\n";
inline constexpr std::u16string_view kArmourFooter = u"\r\n--- END OF MESSAGE ---";

Integer CheckKesmoText(const String& text);
// Strips space, tab, CR and LF from both ends.
String TrimText(const String& text);
// The same as a view into `text`.
std::u16string_view TrimmedView(std::u16string_view text);

}  // namespace skarnel::text
