#include <cstring>

#include "platform/errors.hpp"

namespace skarnel::platform {

std::string SystemReason(int error) {
  const char* reason = ::strerrordesc_np(error);
  return reason ? reason : "Unknown error";
}

}  // namespace skarnel::platform
