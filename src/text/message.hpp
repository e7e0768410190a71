// Text messages: salt, compressed text and trailer, encrypted and written as Base64 lines
// of 60 characters; and the text entry operations around them.
#pragma once

#include "component/object_state.hpp"
#include "skarnel/types.hpp"

namespace skarnel::text {

String EncodeString(detail::ObjectState& obj, const String& text, const String& key,
                    const String& pcc);
String DecodeString(detail::ObjectState& obj, const String& text, const String& key,
                    const String& pcc);

String EncDataSym(detail::ObjectState& obj, const String& text, const String& key,
                  const String& pcc);
String DecDataSym(detail::ObjectState& obj, const String& text, const String& key,
                  const String& pcc);

}  // namespace skarnel::text
