// The armour around a text message as hosts write it and find it again in what a user
// pastes. The component never writes the armour and reads only a bare body; these helpers
// sit on either side of it, so that every host wraps and finds messages alike.
//
// Written: the header line, the version line, the body as EncDataSym returns it, then CR LF,
// the end line and a final CR LF; every line ends in CR LF.
//
// Found: the first header line and the first end line after it, each a line of its own
// (blanks and CR after it ignored), with anything before and after. A message quoted in a
// mail reply or indented is found too: the header line may start with a prefix of quote
// marks (">") and blanks, and that prefix is removed from the message's lines (a quoted
// empty line may have lost the prefix's final blanks). LF or CR LF line ends become CR LF.
// The result is what CheckKesmoText classifies; call FindArmouredMessage first.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "skarnel/export.h"
#include "skarnel/types.hpp"

namespace skarnel {

SKARNEL_CXX_API String ArmourMessage(std::u16string_view body);
// The armoured message in `pasted`, unquoted; `pasted` itself when it holds neither a
// header line nor an end line.
SKARNEL_CXX_API String FindArmouredMessage(std::u16string_view pasted);
// The body of a message that CheckKesmoText finds valid, ready for DecDataSym.
SKARNEL_CXX_API String ArmouredBody(std::u16string_view armoured);

// The same over UTF-8 text, for long messages without a UTF-16 copy: the armour is ASCII, so
// they write, find and cut the same lines. CheckKesmoText classifies as the member does.
SKARNEL_CXX_API std::vector<std::uint8_t> ArmourMessage(std::span<const std::uint8_t> body);
SKARNEL_CXX_API std::vector<std::uint8_t> FindArmouredMessage(std::span<const std::uint8_t> pasted);
SKARNEL_CXX_API std::vector<std::uint8_t> ArmouredBody(std::span<const std::uint8_t> armoured);
SKARNEL_CXX_API Integer CheckKesmoText(std::span<const std::uint8_t> message);

}  // namespace skarnel
