// What an engine runs with and what it ends with. An engine takes the object's cipher, its
// entropy pool and its poll step with the host's hooks, and returns an outcome; only the
// object's own layer turns an outcome into KesmoReturnValue, ErrorDetail and the message.
#pragma once

#include <string_view>

#include "engine/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::cipher {
struct CipherState;  // the cipher module's, above this one
}  // namespace skarnel::cipher

namespace skarnel::engine {

struct RunContext {
  cipher::CipherState& cipher;
  std::u16string_view random_pool;
  Boolean& abort;  // AbortKesmoRun, which the file runs clear when they start
  Poll poll;
};

struct Outcome {
  Integer status = 0;
  String detail;  // the failure's description, for ErrorDetail
};

}  // namespace skarnel::engine
