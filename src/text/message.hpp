// Text messages: the engines that seal a text into a message's bytes and open it again.
//
// A text message is the Base64 form, in lines of 60 characters, of the encrypted bytes
//   salt (32 to 255 bytes, its first byte its length) | HE3 block of the text |
//   the salt's last two bytes again.
// OpenMessage accepts a message only when its trailer repeats the salt's last two bytes
// (status 33 otherwise); an abort through AbortKesmoRun gives status 11 or 21. Both leave
// an empty buffer then. Errors of the stages below pass through with the default cursor
// restored.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/run_context.hpp"
#include "skarnel/types.hpp"

namespace skarnel::text {

inline constexpr std::u16string_view kFillerText = u"brask_velmarine_05";
inline constexpr Integer kMessageLineLength = 60;

// The engines, between a text's KeyBytes and the message's encrypted bytes (before Base64),
// in place in `buffer`, which is left empty on a status other than 0. Their outcome carries
// a status only on failure (and 5, a checksum mismatch, with the text delivered all the same).
engine::Outcome SealText(engine::RunContext& run, std::vector<std::uint8_t>& buffer,
                         std::u16string_view key, std::u16string_view pcc);
engine::Outcome OpenMessage(engine::RunContext& run, std::vector<std::uint8_t>& buffer,
                            std::u16string_view key, std::u16string_view pcc);

}  // namespace skarnel::text
