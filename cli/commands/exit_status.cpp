/*
 * Turns statuses into words and keeps the one text layout that carries a hint and a message
 * together. WithHint and SplitHint are inverses that share kHintEnd, so a caller can store both
 * parts in a single string and take them apart later for JSON.
 */
#include "commands/exit_status.hpp"

#include "skarnel/status.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli::exit_status {

std::string ComponentMessage(int status) {
  auto message = StatusMessage(static_cast<Integer>(status));
  return message ? Utf8FromText(*message) : std::string();
}

namespace {
constexpr std::string_view kHintEnd = "\n  ";
}

std::string WithHint(const std::string& message, const std::optional<std::string>& hint) {
  return hint ? *hint + std::string(kHintEnd) + message : message;
}

std::string WithHint(const std::string& message, const std::string& hint) {
  // An empty hint becomes nullopt, so that the message does not start with a bare separator.
  return WithHint(message, hint.empty() ? std::nullopt : std::optional<std::string>(hint));
}

// Cuts at the first separator, so a hint must not contain one itself: "wrong key\n  Failed" gives
// the message "Failed" and the hint "wrong key". Text without a separator is all message.
std::pair<std::string, std::string> SplitHint(const std::string& text) {
  const auto at = text.find(kHintEnd);
  if (at == std::string::npos) return {text, std::string()};
  return {text.substr(at + kHintEnd.size()), text.substr(0, at)};
}

// Kept by hand beside the constants of the header, so a changed status has to be changed in both
// places.
const char kTable[] = R"(Exit status (the first input, in the order given, that failed decides it;
check fails only for an input it cannot read):
   0  everything succeeded
   3  the key was refused (too short or one block repeated)
   4  an input does not exist or cannot be read
   5  compression checksum error
   6  an input is empty
  10  text message of an unknown version
  11  encryption interrupted (Ctrl-C); nothing written
  12  encryption failed (a file error)
  20  named .zqk but without the banner (bad version)
  21  decryption interrupted (Ctrl-C); nothing written
  22  decryption failed (a file error, or a damaged, truncated or wrong-key file)
  23  decryption failed (wrong key or damaged file); nothing written
  30  text armour incomplete
  33  text decryption failed (wrong key or damaged message)
  64  usage error: bad options or command, a key on the command line or outside Windows-1252, no key, keys that differ, a key file that cannot be read
  65  wrong kind of input: encrypted/plain for the command, not a regular file, not UTF-8, no text message found
  70  internal error
  73  an output exists (use --force), or it would replace another input of the run)";

}  // namespace skarnel::cli::exit_status
