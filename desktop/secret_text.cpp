#include "secret_text.hpp"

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

// A moved-from string may keep the characters in its own short buffer: wipe it as well.
SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) {
  other.Wipe();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    Wipe();
    text_ = std::move(other.text_);
    other.Wipe();
  }
  return *this;
}

void SecretText::Wipe() {
  SecureWipe(text_);
}

}  // namespace skarnel::desktop
