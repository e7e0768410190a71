#include "key_input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "exit_status.hpp"
#include "tty_prompt.hpp"
#include "utf8.hpp"

namespace skarnel::cli {
namespace {

// Where one key string may come from, with the words for its prompts and messages. file is a
// reference, so the KeySources behind it must outlive the Source.
struct Source {
  const std::string& file;
  const char* variable;
  const char* prompt;
  const char* repeat_prompt;
  const char* what;
  const char* hint;
};

// Wipes the caller's bytes whether or not they decode, so they are of no use afterwards. The text
// goes into the Secret before the result is tested, so the failing path hands it over as well.
Secret FromUtf8(std::string& bytes, const std::string& where) {
  String text;
  const bool ok = DecodeUtf8(bytes, text);
  WipeString(bytes);
  Secret secret(std::move(text));
  if (!ok) throw ExitError(exit_status::kUsage, where + ": not UTF-8 text");
  return secret;
}

Secret FromFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    throw ExitError(exit_status::kUsage, "cannot read key file " + path + ": " + reason);
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size) + 4096);
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  WipeBytes(chunk, sizeof chunk);
  close(fd);
  if (!bytes.empty() && bytes.back() == '\n') {
    bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  }
  return FromUtf8(bytes, "key file " + path);
}

Secret Ask(const Source& source, KeyUse use) {
  auto first = AskSecret(source.prompt);
  if (!first) {
    throw ExitError(exit_status::kUsage, std::string("no ") + source.what +
                                             " given and no terminal to ask on (use " +
                                             source.hint + ")");
  }
  if (use == KeyUse::kEncrypt) {
    auto again = AskSecret(source.repeat_prompt);
    // No second reply counts as a different one, so a repeat that was broken off never lets the
    // first reply through.
    if (!again || again->text() != first->text()) {
      throw ExitError(exit_status::kUsage, std::string("the two ") + source.what + "s differ");
    }
  }
  return std::move(*first);
}

// What Read does when neither the file nor the variable is given: ask at the terminal, or settle
// for an empty string.
enum class Fallback { kAsk, kEmpty };

Secret Read(const Source& source, KeyUse use, Fallback fallback) {
  if (!source.file.empty()) return FromFile(source.file);
  // A variable that is set but empty counts as given: it yields an empty string and no prompt
  // follows.
  if (const char* value = std::getenv(source.variable)) {
    std::string bytes(value);
    return FromUtf8(bytes, source.variable);
  }
  if (fallback == Fallback::kEmpty) return Secret();
  return Ask(source, use);
}

}  // namespace

Secret ReadKey(const KeySources& sources, KeyUse use) {
  const Source key{sources.key_file,   "SKARNEL_KEY", "Key: ",
                   "Repeat the key: ", "key",         "--key-file or SKARNEL_KEY"};
  return Read(key, use, Fallback::kAsk);
}

Keys ReadKeys(const KeySources& sources, KeyUse use) {
  Keys keys;
  keys.key = ReadKey(sources, use);
  const Source pcc{sources.pcc_file,     "SKARNEL_PCC",
                   "Second key (PCC): ", "Repeat the second key (PCC): ",
                   "second key",         "--pcc-file or SKARNEL_PCC"};
  keys.pcc = Read(pcc, use, sources.ask_pcc ? Fallback::kAsk : Fallback::kEmpty);
  return keys;
}

}  // namespace skarnel::cli
