#include "text/armour.hpp"

namespace skarnel::text {
namespace {

constexpr std::u16string_view kTrimSet = u" \t\r\n";
// Header, version line, footer and a body of at least one character.
constexpr std::size_t kMinArmouredLength =
    kArmourHeader.size() + kArmourVersionLine.size() + kArmourFooter.size() + 1;

}  // namespace

std::u16string_view TrimmedView(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(kTrimSet);
  if (first == std::u16string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kTrimSet);
  return text.substr(first, last - first + 1);
}

String TrimText(const String& text) {
  return String(TrimmedView(text));
}

Integer CheckKesmoText(const String& text) {
  const std::u16string_view v = TrimmedView(text);
  const bool header = v.starts_with(kArmourHeader);
  const bool footer = v.ends_with(kArmourFooter);
  if (header != footer) return kArmourIncomplete;
  if (header && v.size() >= kMinArmouredLength) {
    return v.substr(kArmourHeader.size()).starts_with(kArmourVersionLine) ? kArmourValid
                                                                          : kArmourBadVersion;
  }
  return kArmourNone;
}

}  // namespace skarnel::text
