// Exit statuses of the tool, the messages of the statuses it decides itself, and the error
// that ends a command early.
//
// The component's own statuses (3 to 33) pass through unchanged as exit statuses; the tool
// adds 64 (usage), 65 (wrong kind of input), 70 (an internal error) and 73 (an output that
// may not be written).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace skarnel::cli::exit_status {

inline constexpr int kOk = 0;
inline constexpr int kKeyRefused = 3;
inline constexpr int kSourceNotFound = 4;
inline constexpr int kEmptyFile = 6;
inline constexpr int kEncodingAborted = 11;
inline constexpr int kEncryptFailed = 12;
inline constexpr int kBadFileVersion = 20;
inline constexpr int kDecodingAborted = 21;
inline constexpr int kDecryptFailed = 22;
inline constexpr int kTextFailed = 33;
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
