// Key material. A Secret holds one key string in the library's secret memory, which keeps it
// out of core dumps and wipes it when it goes; WipeString and WipeBytes wipe, with the
// library's wipe, the plain buffers a key may pass through elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "skarnel/secret_text.hpp"
#include "skarnel/types.hpp"
#include "skarnel/wipe.hpp"

namespace skarnel::cli {

inline void WipeBytes(void* data, std::size_t size) {
  SecureWipe(data, size);
}

// Overwrites the whole storage of `s` (its capacity, not only its size), then empties it.
template <class C>
void WipeString(std::basic_string<C>& s) {
  SecureWipe(s);
}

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
