// Strict UTF-8 <-> UTF-16 conversion for what the tool reads and writes outside: texts,
// key files, prompts and file names.
#pragma once

#include <string>
#include <string_view>

namespace skarnel::cli {

// Returns false when `in` is not well-formed UTF-8 (bad sequences, overlong forms,
// surrogates, code points above U+10FFFF); `out` is then unspecified.
bool DecodeUtf8(std::string_view in, std::u16string& out);
// An unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(std::u16string_view in);
// For messages: UTF-8 with every control character (C0, DEL, C1) shown as \xNN.
std::string Printable(std::u16string_view in);

}  // namespace skarnel::cli
