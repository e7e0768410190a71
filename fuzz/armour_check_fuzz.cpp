// CheckKesmoText and TrimText on arbitrary texts: a code from 0 to 3, blind to white space
// around the text, and no change to the object's properties.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.hpp"
#include "skarnel/clsDecryption.hpp"

using namespace skarnel;

namespace {

// The test's own model of what trimming removes: these four characters and no others. A no-break
// space, for instance, has to survive TrimText, or the comparison further down aborts.
bool IsTrimmed(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text = fuzz::TextOfInput(std::span(data, size));
  clsDecryption obj;
  // Markers set before the calls under test. 13 lies outside the codes 0 to 3, so a check that
  // stored its code in the property would show at the end.
  obj.KesmoReturnValue(13);
  obj.KesmoReturnString(u"untouched");
  obj.cse(-7);

  Integer code = 0;
  fuzz::Expect([&] { code = obj.CheckKesmoText(text); }, fuzz::kNoErrors);
  fuzz::Check(code >= 0 && code <= 3, "armour code outside 0 to 3");
  Integer padded_code = 0;
  fuzz::Expect([&] { padded_code = obj.CheckKesmoText(u"\r\n \t" + text + u"\t \r\n"); },
               fuzz::kNoErrors);
  fuzz::Check(padded_code == code, "white space around the text changed its armour code");

  String trimmed;
  fuzz::Expect([&] { trimmed = obj.TrimText(text); }, fuzz::kNoErrors);
  std::size_t first = 0;
  while (first < text.size() && IsTrimmed(text[first])) ++first;
  // The scan from the back stops at first, so a text of white space alone ends with last equal to
  // first and an empty expected result, and last - first cannot wrap below zero.
  std::size_t last = text.size();
  while (last > first && IsTrimmed(text[last - 1])) --last;
  fuzz::Check(trimmed == text.substr(first, last - first), "trim took the wrong characters");

  fuzz::Check(
      obj.KesmoReturnValue() == 13 && obj.KesmoReturnString() == u"untouched" && obj.cse() == -7,
      "a check changed a property");
  return 0;
}
