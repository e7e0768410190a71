// The messages of the entry operations' status codes, as KesmoReturnString holds them.
#pragma once

#include <optional>

#include "skarnel/types.hpp"

namespace skarnel {

// The message of `code`; codes 12 and 22 embed `error_detail`. Nothing for a code that
// has no message.
std::optional<String> StatusMessage(Integer code, const String& error_detail = String());

}  // namespace skarnel
