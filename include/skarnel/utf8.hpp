// UTF-8 on the outside, UTF-16 inside: the conversions a host needs for texts, names and
// key files.
#pragma once

#include <string>
#include <string_view>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

// False when `utf8` is not well-formed UTF-8 (bad or overlong sequences, surrogates, code
// points above U+10FFFF); `out` is then unspecified.
SKARNEL_CXX_API bool TextFromUtf8(std::string_view utf8, String& out);
// An unpaired surrogate becomes U+FFFD.
SKARNEL_CXX_API std::string Utf8FromText(std::u16string_view text);

}  // namespace skarnel
