// The one walk over bytes that every form of a text for people or programs (messages, names,
// JSON) is made with; the UTF-8 conversions themselves are the library's (skarnel/utf8.hpp).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "skarnel/utf8.hpp"

namespace skarnel::cli {

// A piece of a text as the terminal would take it: a run of well-formed UTF-8 free of
// control characters, one control character (C0, DEL, C1), or one byte that is not part of
// well-formed UTF-8.
struct TextPiece {
  enum Kind { kPlain, kControl, kInvalid };
  Kind kind;
  std::string_view bytes;
  char32_t control = 0;  // kControl: its code point
};
// Hands over the pieces of `text` in order.
void ForEachPiece(std::string_view text, const std::function<void(const TextPiece&)>& each);

// For messages: UTF-8 with every control character (C0, DEL, C1) shown as \xNN.
std::string Printable(std::u16string_view in);
// A file name as messages show it: unchanged when it is well-formed UTF-8 free of control
// characters, otherwise quoted as a shell reads it back, its control characters and bytes
// that are not UTF-8 escaped: 'esc'$'\033'']0;title'$'\a''.txt'.
std::string ShownName(std::string_view name);

// A name as UTF-8: its bytes unchanged where names are bytes, from UTF-16 on Windows.
std::string NameBytes(const std::filesystem::path& path);
// The name a text of the command line (UTF-8) gives.
std::filesystem::path PathFromUtf8(std::string_view name);
// ShownName of the path's NameBytes.
std::string ShownPath(const std::filesystem::path& path);

}  // namespace skarnel::cli
