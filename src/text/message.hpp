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
// EncryptText / DecryptText do the same over bytes: the text's KeyBytes and the message's
// characters one byte each (or its UTF-8), in place, left empty whenever the status is not 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "component/object_state.hpp"
#include "engine/run_context.hpp"
#include "skarnel/types.hpp"

namespace skarnel::text {

inline constexpr std::u16string_view kFillerText = u"brask_velmarine_05";
inline constexpr Integer kMessageLineLength = 60;

// The engines, between a text's KeyBytes and the message's encrypted bytes (before Base64),
// in place in `buffer`, which is left empty on a status other than 0. Their outcome carries
// a status only on failure (and 5, a checksum mismatch, with the text delivered all the same).
component::Outcome SealText(component::RunContext& run, std::vector<std::uint8_t>& buffer,
                            std::u16string_view key, std::u16string_view pcc);
component::Outcome OpenMessage(component::RunContext& run, std::vector<std::uint8_t>& buffer,
                               std::u16string_view key, std::u16string_view pcc);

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

}  // namespace skarnel::text
