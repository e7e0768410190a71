// Exit statuses of the tool, the messages of the statuses it decides itself, and the error
// that ends a command early.
//
// The library's statuses (skarnel/status.hpp, 3 to 33) are the exit statuses of what they
// name; the tool adds 64 (usage), 65 (wrong kind of input), 70 (an internal error) and 73
// (an output that may not be written).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "skarnel/status.hpp"

namespace skarnel::cli::exit_status {

inline constexpr int kOk = status::kOk;
inline constexpr int kKeyRefused = status::kKeyRefused;
inline constexpr int kSourceNotFound = status::kSourceNotFound;
inline constexpr int kEmptyFile = status::kEmptyFile;
inline constexpr int kEncodingAborted = status::kEncodeAborted;
inline constexpr int kEncryptFailed = status::kEncryptFileError;
inline constexpr int kBadFileVersion = status::kFileVersion;
inline constexpr int kDecodingAborted = status::kDecodeAborted;
inline constexpr int kDecryptFailed = status::kDecryptFileError;
inline constexpr int kTextFailed = status::kTextRefused;
inline constexpr int kUsage = 64;
inline constexpr int kWrongKind = 65;
inline constexpr int kCannotWrite = 73;
inline constexpr int kInternal = 70;

// The component's message for a status the tool sets without an entry operation
// (3, 4, 6, 11, 20, 21); empty for any other status.
std::string ComponentMessage(int status);

// The plain hint first, when there is one, and the component's `message` on the next line,
// indented: "wrong key or PCC, or the file is damaged\n  Failed decoding the file (Error 23)".
std::string WithHint(const std::string& message, const std::optional<std::string>& hint);
// The same with a library result's hint, which is empty when there is none.
std::string WithHint(const std::string& message, const std::string& hint);
// A text of WithHint taken apart again: its message and its hint (empty when it has none).
std::pair<std::string, std::string> SplitHint(const std::string& text);

// The table printed by --help.
extern const char kTable[];

}  // namespace skarnel::cli::exit_status

namespace skarnel::cli {

// Ends the running command with `status`; main prints the message.
class ExitError : public std::runtime_error {
 public:
  ExitError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace skarnel::cli
