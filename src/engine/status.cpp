#include "engine/status.hpp"

namespace skarnel::component {

std::optional<String> StatusMessage(Integer code, const String& error_detail) {
  switch (code) {
    case 0:
      return String();
    case 1:
      return u"Cannot continue without text (Error 1)";
    case 2:
      return u"Cannot continue without key (Error 2)";
    case 3:
      return u"Key too small/is repeating (Error 3)";
    case 4:
      return u"Source file not found (Error 4)";
    case 5:
      return u"Compression checksum error (Error 5)";
    case 6:
      return u"Cannot process empty file (Error 6)";
    case 10:
      return u"Crypto version unknown/contains errors (Error 10)";
    case 11:
      return u"Encoding has been aborted by user";
    case 12:
      return u"File error: " + error_detail + u" (Error 12)";
    case 20:
      return u"Crypto file version unknown/contains errors (Error 20)";
    case 21:
      return u"Decoding has been aborted by user";
    case 22:
      return u"File error: " + error_detail + u" (Error 22)";
    case 23:
      return u"Failed decoding the file (Error 23)";
    case 30:
      return u"Crypto header or footer format incomplete/contains errors (Error 30)";
    case 33:
      return u"Failed decoding the text (Error 33)";
    default:
      return std::nullopt;
  }
}

void SetReturnString(Integer code, const String& error_detail, String& message) {
  if (auto m = StatusMessage(code, error_detail)) message = std::move(*m);
}

}  // namespace skarnel::component

namespace skarnel {

namespace {

// Errors of the component's own decoding: what a wrong key or a damaged file runs into.
// Any other description (the system's) says by itself what went wrong.
bool DecodingError(const String& message) {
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
  if (decrypting && (file_size < kSmallestEncryptedFile || ends_early)) {
    return "the file ends too early (truncated); the key may be right";
  }
  return StatusHint(code, message);
}

}  // namespace skarnel
