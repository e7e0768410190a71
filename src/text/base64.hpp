// Base64 with line wrapping: CR LF after every line that reaches `line_len` (counted in whole
// groups, at least 10), the padded tail never followed by CR LF. The decoder skips every
// character outside the alphabet, takes "=" as the value 64 and drops an incomplete group.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "skarnel/types.hpp"

namespace skarnel::text {

String Base64Encode(const String& text, Integer line_len);
String Base64Decode(const String& text);

}  // namespace skarnel::text
