// Memory for a host's copies of keys, as the library keeps its own: out of core dumps, locked
// in memory where the system allows it (silently not where it does not) and wiped when
// released. Each block takes whole pages of its own, so use it for keys only.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "skarnel/export.h"

namespace skarnel {

// A block of at least `size` bytes, all zero; throws std::bad_alloc.
SKARNEL_CXX_API void* AllocateSecretMemory(std::size_t size);
// Wipes and returns a block of AllocateSecretMemory(size).
SKARNEL_CXX_API void ReleaseSecretMemory(void* block, std::size_t size) noexcept;

template <class T>
struct SecretMemory {
  using value_type = T;
  SecretMemory() = default;
  template <class U>
  SecretMemory(const SecretMemory<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateSecretMemory(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { ReleaseSecretMemory(p, n * sizeof(T)); }
  friend bool operator==(const SecretMemory&, const SecretMemory&) { return true; }
};

// A key's text, and its UTF-8 bytes on the way in.
using SecretText = std::basic_string<char16_t, std::char_traits<char16_t>, SecretMemory<char16_t>>;
using SecretUtf8 = std::basic_string<char, std::char_traits<char>, SecretMemory<char>>;

// TextFromUtf8 (skarnel/utf8.hpp) into secret memory: false when `utf8` is not well-formed
// UTF-8, and `out` is then empty. The text is never held in the string's own short buffer,
// which lies wherever the string object does, nor moved while it is decoded.
SKARNEL_CXX_API bool SecretTextFromUtf8(std::string_view utf8, SecretText& out);

}  // namespace skarnel
