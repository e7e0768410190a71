// A key string on its way from a field to the component, in the library's secret memory
// (locked, out of core dumps, wiped when released), copied straight from the field's
// UTF-16 with no plain copy between.
#pragma once

#include <QString>
#include <string_view>

#include "skarnel/secret_text.hpp"

namespace skarnel::desktop {

// Overwrites every character of `text` in place (when no other QString shares it), then
// empties it.
void WipeQString(QString& text);

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(const QString& text);
  // A move takes the block itself; the block a string gives up is wiped as it is released.
  SecretText(SecretText&&) noexcept = default;
  SecretText& operator=(SecretText&&) noexcept = default;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  std::u16string_view text() const { return text_; }

 private:
  skarnel::SecretText text_;
};

}  // namespace skarnel::desktop
