/*
 * Hands the public wipe call to the platform layer's own.
 */
#include "skarnel/wipe.hpp"

#include "platform/wipe.hpp"

namespace skarnel {

void SecureWipe(void* data, std::size_t size) {
  platform::SecureWipe(data, size);
}

}  // namespace skarnel
