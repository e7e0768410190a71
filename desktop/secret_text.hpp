// A key string on its way from a field to the component: wiped when it goes.
#pragma once

#include <QString>

#include "skarnel/types.hpp"

namespace skarnel::desktop {

// Overwrites every character of `text` in place (when no other QString shares it), then
// empties it.
void WipeQString(QString& text);

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(const QString& text) : text_(text.toStdU16String()) {}
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { Wipe(); }

  const String& text() const { return text_; }

 private:
  void Wipe();
  String text_;
};

}  // namespace skarnel::desktop
