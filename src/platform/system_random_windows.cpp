#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "platform/random.hpp"

namespace skarnel::platform {

std::size_t SystemRandom(void* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ULONG part =
        static_cast<ULONG>(std::min<std::size_t>(size - got, std::numeric_limits<ULONG>::max()));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(out) + got, part,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      break;
    }
    got += part;
  }
  return got;
}

}  // namespace skarnel::platform
