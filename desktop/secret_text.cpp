#include "secret_text.hpp"

#include <algorithm>

#include "skarnel/wipe.hpp"

namespace skarnel::desktop {

void WipeQString(QString& text) {
  if (!text.isDetached()) {
    text.clear();
    return;
  }
  SecureWipe(text.data(), static_cast<std::size_t>(text.capacity()) * sizeof(QChar));
  text.clear();
}

// The characters never sit in the string's own short buffer, which lies wherever the
// string object does (on the stack, say), nor move once copied.
SecretText::SecretText(const QString& text) {
  constexpr std::size_t kBeyondShortBuffer = 16;
  const auto size = static_cast<std::size_t>(text.size());
  text_.reserve(std::max(size, kBeyondShortBuffer));
  text_.assign(reinterpret_cast<const char16_t*>(text.utf16()), size);
}

}  // namespace skarnel::desktop
