// Key material. A Secret holds one key string in the library's secret memory, which keeps it
// out of core dumps and wipes it when it goes; SecureWipe (skarnel/wipe.hpp) wipes the plain
// buffers a key may pass through elsewhere.
#pragma once

#include <string>
#include <utility>

#include "skarnel/secret_text.hpp"
#include "skarnel/types.hpp"
#include "skarnel/wipe.hpp"

namespace skarnel::cli {

// Its text never sits in the string's own short buffer, which lies wherever the Secret does:
// SecretTextFromUtf8 reserves room beyond it before the first character.
class Secret {
 public:
  Secret() = default;
  explicit Secret(SecretText text) : text_(std::move(text)) {}
  Secret(Secret&&) noexcept = default;
  Secret& operator=(Secret&&) noexcept = default;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  std::u16string_view text() const { return text_; }

 private:
  SecretText text_;
};

}  // namespace skarnel::cli
