#include "secret.hpp"

#include <cstring>

namespace skarnel::cli {

void WipeBytes(void* data, std::size_t size) {
  explicit_bzero(data, size);
}

// The moved-from string may keep the characters in its own short buffer: wipe it as well.
Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) {
  WipeString(other.text_);
}

Secret& Secret::operator=(Secret&& other) noexcept {
  if (this != &other) {
    WipeString(text_);
    text_ = std::move(other.text_);
    WipeString(other.text_);
  }
  return *this;
}

}  // namespace skarnel::cli
