// Text messages, and the text entry operations around them.
//
// A text message is the Base64 form, in lines of 60 characters, of the encrypted bytes
//   salt (32 to 255 bytes, its first byte its length) | HE3 block of the text |
//   the salt's last two bytes again.
// DecodeString accepts a message only when its trailer repeats the salt's last two bytes
// (status 33 otherwise); an abort through AbortKesmoRun gives status 11 or 21. Both return
// an empty text then. Errors of the stages below pass through with the default cursor
// restored.
//
// EncDataSym / DecDataSym reset the status, trim the text (an empty one travels as
// kFillerText), refuse a bad key (3), dispatch on `cse` (0, 1: run; 2: 10; 3: 30; others:
// nothing), set the message, and return the text as received whenever the status is not 0.
#pragma once

#include <string_view>

#include "component/object_state.hpp"
#include "skarnel/types.hpp"

namespace skarnel::text {

inline constexpr std::u16string_view kFillerText = u"brask_velmarine_05";
inline constexpr Integer kMessageLineLength = 60;

String EncodeString(detail::ObjectState& obj, const String& text, const String& key,
                    const String& pcc);
String DecodeString(detail::ObjectState& obj, const String& text, const String& key,
                    const String& pcc);

String EncDataSym(detail::ObjectState& obj, const String& text, const String& key,
                  const String& pcc);
String DecDataSym(detail::ObjectState& obj, const String& text, const String& key,
                  const String& pcc);

}  // namespace skarnel::text
