// The line the tool adds when the format's own limits refuse a file.
#pragma once

#include <string>

namespace skarnel::cli {

// After a component message that reports overflow, the line that says what the limits are;
// empty for any other message.
inline std::string FormatLimitsNote(const std::string& message) {
  if (message.find("Overflow") == std::string::npos) return {};
  return "skarnel: the format holds at most 2,147,483,647 bits of compressed data (about "
         "256 MiB of data that does not compress) in an encrypted file of less than 2 GiB";
}

}  // namespace skarnel::cli
