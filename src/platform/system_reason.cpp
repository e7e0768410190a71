#include <cstring>

#include "platform/errors.hpp"

namespace skarnel::platform {

// In English whatever the locale where the C library has it so (glibc), else from its one
// message table (a web module's).
std::string SystemReason(int error) {
#ifdef __GLIBC__
  const char* reason = ::strerrordesc_np(error);
#else
  const char* reason = std::strerror(error);
#endif
  return reason ? reason : "Unknown error";
}

}  // namespace skarnel::platform
