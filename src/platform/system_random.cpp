#include "platform/random.hpp"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace skarnel::platform {
namespace {

#ifdef __EMSCRIPTEN__
// The browser's random source behind getentropy, at most 256 bytes a call; no getrandom.
ssize_t getrandom(void* out, std::size_t size, unsigned) {
  size = std::min<std::size_t>(size, 256);
  return ::getentropy(out, size) == 0 ? static_cast<ssize_t>(size) : -1;
}
#endif

}  // namespace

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
