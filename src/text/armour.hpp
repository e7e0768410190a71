// The armour lines around a text message, and trimming.
#pragma once

#include "skarnel/types.hpp"

namespace skarnel::text {

inline constexpr Integer kArmourNone = 0;
inline constexpr Integer kArmourValid = 1;
inline constexpr Integer kArmourBadVersion = 2;
inline constexpr Integer kArmourIncomplete = 3;

Integer CheckKesmoText(const String& text);
// Strips space, tab, CR and LF from both ends.
String TrimText(const String& text);

}  // namespace skarnel::text
