// The text entry operations and codecs on the object.
//
// EncodeString / DecodeString run the text engines (text/message.hpp) on the object and keep
// the status an engine gives; they do not reset it.
//
// EncDataSym / DecDataSym reset the status, trim the text (an empty one travels as
// kFillerText), refuse a bad key (3), dispatch on `cse` (0, 1: run; 2: 10; 3: 30; others:
// nothing), set the message, and return the text as received whenever the status is not 0.
// EncryptText / DecryptText do the same over bytes: the text's KeyBytes and the message's
// characters one byte each (or its UTF-8), in place, left empty whenever the status is not 0.
#pragma once

#include <cstdint>
#include <vector>

#include "component/object_state.hpp"
#include "skarnel/types.hpp"

namespace skarnel::component {

String EncodeString(detail::ObjectState& obj, const String& text, std::u16string_view key,
                    std::u16string_view pcc);
String DecodeString(detail::ObjectState& obj, const String& text, std::u16string_view key,
                    std::u16string_view pcc);

// The same over bytes: the text's KeyBytes and the message's characters one byte each.
void EncodeBytes(detail::ObjectState& obj, std::vector<std::uint8_t>& text, std::u16string_view key,
                 std::u16string_view pcc);
void DecodeBytes(detail::ObjectState& obj, std::vector<std::uint8_t>& message,
                 std::u16string_view key, std::u16string_view pcc);

String EncDataSym(detail::ObjectState& obj, const String& text, std::u16string_view key,
                  std::u16string_view pcc);
String DecDataSym(detail::ObjectState& obj, const String& text, std::u16string_view key,
                  std::u16string_view pcc);
Integer EncryptText(detail::ObjectState& obj, std::vector<std::uint8_t>& text,
                    std::u16string_view key, std::u16string_view pcc);
Integer DecryptText(detail::ObjectState& obj, std::vector<std::uint8_t>& message,
                    std::u16string_view key, std::u16string_view pcc);

}  // namespace skarnel::component
