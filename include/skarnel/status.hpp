// The statuses that the entry operations leave in KesmoReturnValue, and their messages as
// KesmoReturnString holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "skarnel/export.h"
#include "skarnel/formats.hpp"
#include "skarnel/types.hpp"

namespace skarnel {

namespace status {
inline constexpr Integer kOk = 0;
inline constexpr Integer kKeyRefused = 3;  // too short, or one block repeated
inline constexpr Integer kSourceNotFound = 4;
inline constexpr Integer kChecksum = 5;  // the content came out, its checksum differs
inline constexpr Integer kEmptyFile = 6;
inline constexpr Integer kTextVersion = 10;  // a text message of an unknown version
inline constexpr Integer kEncodeAborted = 11;
inline constexpr Integer kEncryptFileError = 12;  // the error's description in the message
inline constexpr Integer kFileVersion = 20;       // named .zqk, without the banner
inline constexpr Integer kDecodeAborted = 21;
inline constexpr Integer kDecryptFileError = 22;  // the error's description in the message
inline constexpr Integer kFileRefused = 23;       // the trailer does not repeat the salt
inline constexpr Integer kTextArmour = 30;        // header or footer missing
inline constexpr Integer kTextRefused = 33;
}  // namespace status

// The message of `code`; codes 12 and 22 embed `error_detail`. Nothing for a code that
// has no message.
SKARNEL_CXX_API std::optional<String> StatusMessage(Integer code,
                                                    const String& error_detail = String());

// One plain line, in UTF-8, on what most likely happened, for a host to show beside the
// message; nothing where the message says it all. `message` is KesmoReturnString: a file
// error (22) is a wrong key or a damaged file only when the component's own decoding
// failed, not when the system refused a read or a write.
SKARNEL_CXX_API std::optional<std::string> StatusHint(Integer code,
                                                      const String& message = String());
// The same for a file of `file_size` bytes: one too short to be an encrypted file, or one
// that FileEndsEarly found cut short (`ends_early`), ended early.
SKARNEL_CXX_API std::optional<std::string> FileStatusHint(Integer code, const String& message,
                                                          std::uintmax_t file_size,
                                                          bool ends_early = false);

}  // namespace skarnel
