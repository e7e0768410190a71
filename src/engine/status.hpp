// Status codes of the entry operations and their messages.
#pragma once

#include <optional>

#include "skarnel/status.hpp"
#include "skarnel/types.hpp"

namespace skarnel::engine {

namespace status = ::skarnel::status;

// The message of `code`, or nothing for a code outside the table. Codes 12 and 22 embed
// `error_detail`.
std::optional<String> StatusMessage(Integer code, const String& error_detail);

// SetReturnString: sets `message` from `code`; a code outside the table leaves it as it is.
void SetReturnString(Integer code, const String& error_detail, String& message);

}  // namespace skarnel::engine
