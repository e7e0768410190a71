// The run-time errors raised by the component's own arithmetic and indexing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "skarnel/error.hpp"

namespace skarnel::platform {

// Source of the errors the component raises itself.
inline constexpr std::u16string_view kErrorSource = u"Skarnel";

[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseSubscriptOutOfRange();
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseOutOfMemory();
[[noreturn]] void Raise(std::int32_t number, std::u16string_view description);
// A file read twice that did not give the same bytes both times, or whose size or change
// time moved while it was read: the run it belongs to writes nothing.
[[noreturn]] void RaiseSourceChanged();

// The system's own words for its error number `error`, in UTF-8.
std::string SystemReason(int error);

// Text conversions between UTF-16 and UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf8FromText(std::u16string_view text);
// Returns false when `text` is not valid UTF-8; `out` is then unspecified.
bool TextFromUtf8(std::string_view text, std::u16string& out);

}  // namespace skarnel::platform
