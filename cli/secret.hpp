// Key material. A Secret holds one key string and wipes its storage when it is replaced or
// goes; WipeString and WipeBytes do the same, with the library's wipe, for the plain buffers
// a key passes through on its way in.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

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

class Secret {
 public:
  Secret() = default;
  explicit Secret(String text) : text_(std::move(text)) {}
  // The moved-from string may keep the characters in its own short buffer: wipe it as well.
  Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { WipeString(other.text_); }
  Secret& operator=(Secret&& other) noexcept {
    if (this != &other) {
      WipeString(text_);
      text_ = std::move(other.text_);
      WipeString(other.text_);
    }
    return *this;
  }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { WipeString(text_); }

  const String& text() const { return text_; }

 private:
  String text_;
};

}  // namespace skarnel::cli
