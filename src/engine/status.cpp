/*
 * Looks up the message of a status code and writes it over a caller's string. An unknown code and
 * an empty message are kept apart: only the first leaves the caller's text alone.
 */
#include "engine/status.hpp"

namespace skarnel::engine {

std::optional<String> StatusMessage(Integer code, const String& error_detail) {
  switch (code) {
    case 0:
      // An empty string is still a value, so code 0 wipes the message of an earlier run.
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
      // With the detail "disk full" this reads "File error: disk full (Error 12)"; an empty detail
      // leaves two spaces before the bracket.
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

}  // namespace skarnel::engine
