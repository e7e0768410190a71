// Text the tool shows from what it reads outside; the UTF-8 conversions themselves are the
// library's (skarnel/utf8.hpp).
#pragma once

#include <string>
#include <string_view>

#include "skarnel/utf8.hpp"

namespace skarnel::cli {

// For messages: UTF-8 with every control character (C0, DEL, C1) shown as \xNN.
std::string Printable(std::u16string_view in);

}  // namespace skarnel::cli
