// Key material. A Secret holds one key string and wipes its storage when it is replaced or
// goes; WipeString does the same for the plain buffers a key passes through on its way in.
#pragma once

#include <cstddef>
#include <string>

#include "skarnel/types.hpp"

namespace skarnel::cli {

void WipeBytes(void* data, std::size_t size);

// Overwrites the whole storage of `s` (its capacity, not only its size), then empties it.
template <class C>
void WipeString(std::basic_string<C>& s) {
  s.resize(s.capacity());
  WipeBytes(s.data(), s.size() * sizeof(C));
  s.clear();
}

class Secret {
 public:
  Secret() = default;
  explicit Secret(String text) : text_(std::move(text)) {}
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { WipeString(text_); }

  const String& text() const { return text_; }

 private:
  String text_;
};

}  // namespace skarnel::cli
