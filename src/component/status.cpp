/*
 * Gives a status code its message and, where there is more to say, a hint about the likely cause.
 * Messages come from the engine's table, while hints are chosen here from the code and, for a
 * failed file decryption, from the message text and the file's size too.
 */
#include "skarnel/status.hpp"

#include "engine/status.hpp"

namespace skarnel {

namespace {

// Errors of the component's own decoding: what a wrong key or a damaged file runs into.
// Any other description (the system's) says by itself what went wrong.
bool DecodingError(const String& message) {
  // The whole message must match, as in "File error: Overflow (Error 22)"; a longer or differently
  // worded one counts as a system error.
  for (std::u16string_view error : {u"Subscript out of range", u"Overflow", u"Division by zero"}) {
    if (message == u"File error: " + String(error) + u" (Error 22)") return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> StatusHint(Integer code, const String& message) {
  switch (code) {
    case status::kKeyRefused:
      return "a key needs at least 5 characters and must not be one block repeated";
    case status::kChecksum:
      return "the content came out damaged: the file or message was changed";
    case status::kTextVersion:
      return "the message's version line is not one this version reads";
    case status::kFileVersion:
      return "the file is named .zqk but is not an encrypted file of this version";
    case status::kDecryptFileError:
      // Only a decoding error points to the key, so it shares the hint of kFileRefused; a system
      // error gets no hint.
      if (!DecodingError(message)) return std::nullopt;
      [[fallthrough]];
    case status::kFileRefused:
      return "wrong key or PCC, or the file is damaged";
    case status::kTextArmour:
      return "the message's first or last line is missing: copy the whole message";
    case status::kTextRefused:
      return "wrong key or PCC, or the message is damaged";
    default:
      return std::nullopt;
  }
}

std::optional<std::string> FileStatusHint(Integer code, const String& message,
                                          std::uintmax_t file_size, bool ends_early) {
  const bool decrypting = code == status::kDecryptFileError || code == status::kFileRefused;
  // Tested before StatusHint, which would blame the key or PCC for a file that is merely cut
  // short. Other codes skip this test whatever the file's size.
  if (decrypting && (file_size < kSmallestEncryptedFile || ends_early)) {
    return "the file ends too early (truncated); the key may be right";
  }
  return StatusHint(code, message);
}

std::optional<String> StatusMessage(Integer code, const String& error_detail) {
  return engine::StatusMessage(code, error_detail);
}

}  // namespace skarnel
