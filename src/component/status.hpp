// Status codes of the entry operations and their messages.
#pragma once

#include <optional>

#include "skarnel/types.hpp"

namespace skarnel::component {

namespace status {
inline constexpr Integer kOk = 0;
inline constexpr Integer kKeyRefused = 3;
inline constexpr Integer kSourceNotFound = 4;
inline constexpr Integer kChecksum = 5;
inline constexpr Integer kEmptyFile = 6;
inline constexpr Integer kTextVersion = 10;
inline constexpr Integer kEncodeAborted = 11;
inline constexpr Integer kEncryptFileError = 12;
inline constexpr Integer kFileVersion = 20;
inline constexpr Integer kDecodeAborted = 21;
inline constexpr Integer kDecryptFileError = 22;
inline constexpr Integer kFileRefused = 23;
inline constexpr Integer kTextArmour = 30;
inline constexpr Integer kTextRefused = 33;
}  // namespace status

// The message of `code`, or nothing for a code outside the table. Codes 12 and 22 embed
// `error_detail`.
std::optional<String> StatusMessage(Integer code, const String& error_detail);

// SetReturnString: sets `message` from `code`; a code outside the table leaves it as it is.
void SetReturnString(Integer code, const String& error_detail, String& message);

}  // namespace skarnel::component
