/*
 * Classifies a text by the armour lines at the ends of its trimmed form, with one template behind
 * the UTF-16 and byte overloads.
 */
#include "text/armour.hpp"

namespace skarnel::text {
namespace {

// Header, version line, footer and a body of at least one character.
constexpr std::size_t kMinArmouredLength =
    kArmourHeader.size() + kArmourVersionLine.size() + kArmourFooter.size() + 1;

template <class Char>
Integer CheckArmour(std::basic_string_view<Char> text) {
  const std::basic_string_view<Char> v = TrimmedView(text);
  const bool header = StartsWith(v, kArmourHeader);
  const bool footer = EndsWith(v, kArmourFooter);
  if (header != footer) return kArmourIncomplete;
  // Header (29), version line (23), footer (24) and one body character make 77; a shorter text
  // with both ends counts as kArmourNone, not as incomplete.
  if (header && v.size() >= kMinArmouredLength) {
    return StartsWith(v.substr(kArmourHeader.size()), kArmourVersionLine) ? kArmourValid
                                                                          : kArmourBadVersion;
  }
  return kArmourNone;
}

}  // namespace

String TrimText(const String& text) {
  return String(TrimmedView(std::u16string_view(text)));
}

Integer CheckKesmoText(std::u16string_view text) {
  return CheckArmour(text);
}
Integer CheckKesmoText(std::string_view text) {
  return CheckArmour(text);
}

}  // namespace skarnel::text
