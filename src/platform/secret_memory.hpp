// Memory for secrets (key bytes, key schedules, the entropy pool): kept out of core dumps,
// locked in memory where the system allows it (silently not where it does not) and wiped
// when released. Each block takes whole pages of its own, so use it for holders of secrets
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace skarnel::platform {

// A block of at least `size` bytes, all zero; throws std::bad_alloc.
void* AllocateSecret(std::size_t size);
// Wipes and returns a block of AllocateSecret(size).
void ReleaseSecret(void* block, std::size_t size) noexcept;

template <class T>
struct SecretAllocator {
  using value_type = T;
  SecretAllocator() = default;
  template <class U>
  SecretAllocator(const SecretAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateSecret(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { ReleaseSecret(p, n * sizeof(T)); }
  friend bool operator==(const SecretAllocator&, const SecretAllocator&) { return true; }
};

using SecretString =
    std::basic_string<char16_t, std::char_traits<char16_t>, SecretAllocator<char16_t>>;
using SecretBytes = std::vector<std::uint8_t, SecretAllocator<std::uint8_t>>;

}  // namespace skarnel::platform
