/*
 * Raises the numbered run-time errors, all through Raise, and converts text between UTF-16 and
 * UTF-8.
 */
#include "platform/errors.hpp"

#include <new>

#include "platform/utf8.hpp"

namespace skarnel::platform {

void Raise(std::int32_t number, std::u16string_view description) {
  // Copies the description, so the exception outlives the caller's view.
  throw RuntimeError(number, String(kErrorSource), String(description));
}

void RaiseOverflow() {
  Raise(error_number::kOverflow, u"Overflow");
}
void RaiseSubscriptOutOfRange() {
  Raise(error_number::kSubscriptOutOfRange, u"Subscript out of range");
}
void RaiseDivisionByZero() {
  Raise(error_number::kDivisionByZero, u"Division by zero");
}
void RaiseOutOfMemory() {
  Raise(error_number::kOutOfMemory, u"Out of memory");
}
void RaiseSourceChanged() {
  Raise(error_number::kSourceChanged, u"the file changed while it was being read; nothing written");
}

std::string Utf8FromText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair and skips its second half: D83D DE00 gives U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form and becomes the replacement character.
      c = 0xFFFD;
    }
    char bytes[4];
    out.append(bytes, EncodeUtf8(c, bytes));
  }
  return out;
}

bool TextFromUtf8(std::string_view text, std::u16string& out) {
  out.clear();
  // UTF-16 never needs more units than UTF-8 needs bytes, so this is enough.
  out.reserve(text.size());
  return DecodeUtf8(text, [&](char16_t unit) { out += unit; });
}

}  // namespace skarnel::platform
