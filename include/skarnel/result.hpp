// What the library's C++ calls outside the component's members report: a status of
// skarnel/status.hpp with its message and the plain hint, or, for a refusal that has no
// status, a message alone. These calls never throw for a status; only running out of memory
// still raises.
#pragma once

#include <string>

#include "skarnel/types.hpp"

namespace skarnel {

struct Result {
  Integer status = 0;  // 0, or a status of skarnel/status.hpp
  String message;      // the status's message as KesmoReturnString holds it, or why not
  std::string hint;    // one plain line in UTF-8 on what most likely happened; may be empty

  bool ok() const { return status == 0 && message.empty(); }
  explicit operator bool() const { return ok(); }
};

}  // namespace skarnel
