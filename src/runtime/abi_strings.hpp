// skarnel_str values: UTF-16 text allocated by the library, its length stored in front of
// the first unit and a NUL after the last. A null skarnel_str is the empty string.
#pragma once

#include "skarnel/skarnel.h"
#include "skarnel/types.hpp"

namespace skarnel::runtime {

String FromStr(skarnel_str s);
// The text of `s` where it lies, without a copy.
std::u16string_view ViewOf(skarnel_str s);
// A new skarnel_str holding `text` (null for the empty text); throws bad_alloc.
skarnel_str NewStr(const String& text);

}  // namespace skarnel::runtime
