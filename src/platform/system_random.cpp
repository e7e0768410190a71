#include <sys/random.h>

#include <cerrno>

#include "platform/random.hpp"

namespace skarnel::platform {

std::size_t SystemRandom(void* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t r = getrandom(static_cast<char*>(out) + got, size - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(r);
  }
  return got;
}

}  // namespace skarnel::platform
