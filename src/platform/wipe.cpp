#include "platform/wipe.hpp"

#include <cstring>

namespace skarnel::platform {

void SecureWipe(void* data, std::size_t size) {
  if (size == 0) return;
  std::memset(data, 0, size);
  // The barrier makes the zeroed memory observable, so the store is never elided.
  asm volatile("" : : "r"(data) : "memory");
}

}  // namespace skarnel::platform
