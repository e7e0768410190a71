#include "commands/key_input.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "commands/exit_status.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/key_strength.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/status.hpp"
#include "terminal/system.hpp"
#include "terminal/tty_prompt.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

struct Source {
  const std::string& file;
  const char* variable;
  const char* prompt;
  const char* repeat_prompt;
  const char* what;
  const char* hint;
  bool judged;  // refused as the component would refuse it, before it is asked again
};

Secret FromUtf8(std::string_view bytes, const std::string& where) {
  SecretText text;
  if (!SecretTextFromUtf8(bytes, text)) {
    throw ExitError(exit_status::kUsage, where + ": not UTF-8 text");
  }
  return Secret(std::move(text));
}

[[noreturn]] void Unreadable(const std::string& path, int error) {
  throw ExitError(exit_status::kUsage,
                  "cannot read key file " + ShownName(path) + ": " + std::strerror(error));
}

// The whole file or a usage error: a key read only in part would be another key.
Secret FromFile(const std::string& path) {
  const int fd = OpenToRead(PathFromUtf8(path));
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) close(fd);
    Unreadable(path, error);
  }
  // Read straight into secret memory; a file that grows meanwhile moves it, which the
  // secret memory wipes behind.
  SecretUtf8 bytes(static_cast<std::size_t>(st.st_size) + 4096, '\0');
  std::size_t size = 0;
  int error = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(size);
  if (error != 0) Unreadable(path, error);
  // A byte order mark is how some editors start a UTF-8 file; it is no part of the key.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.erase(0, 3);
  }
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
  if (source.judged) RefuseUnusableKey(first->text());
  if (use == KeyUse::kEncrypt) {
    auto again = AskSecret(source.repeat_prompt);
    if (!again || again->text() != first->text()) {
      throw ExitError(exit_status::kUsage, std::string("the two ") + source.what + "s differ");
    }
  }
  return std::move(*first);
}

enum class Fallback { kAsk, kEmpty };

Secret Read(const Source& source, KeyUse use, Fallback fallback) {
  if (!source.file.empty()) return FromFile(source.file);
  if (const auto bytes = TakeEnvironment(source.variable)) return FromUtf8(*bytes, source.variable);
  if (fallback == Fallback::kEmpty) return Secret();
  return Ask(source, use);
}

// Encrypting refuses a key the format cannot keep whole; decrypting uses it as the format
// does, for files that others made with it.
void JudgeCodePage(std::u16string_view text, const char* what, KeyUse use, Console& console) {
  if (AllInCodePage(text)) return;
  if (use == KeyUse::kEncrypt) {
    throw ExitError(exit_status::kUsage, std::string("the ") + what + " " + kOutsideCodePage);
  }
  console.Error(std::string("skarnel: warning: the ") + what + " " + kOutsideCodePage +
                "; used as the format reads it");
}

// Once a run, for an accepted key whose guessing takes less than 2^60 key schedules.
void WarnIfWeak(const Keys& keys, Console& console) {
  const KeyJudgement j = JudgeKey(keys.key.text(), keys.pcc.text());
  if (!j.valid) return;  // the refusal says enough
  const GuessCost& cost = j.cost;
  if (cost.log2_guesses >= kSafeLog2Guesses) return;
  console.Error("skarnel: warning: this key can be guessed in " + DescribeDuration(cost.seconds) +
                " on one processor; make a strong one with `skarnel key new` "
                "(--weak-key-ok silences this)");
}

}  // namespace

const char kOutsideCodePage[] =
    "holds characters outside Windows-1252: the format keeps one byte a character and turns "
    "the others into \"?\", so different keys would match";

void RefuseUnusableKey(std::u16string_view key) {
  if (const KeyJudgement j = JudgeKey(key); !j.valid) {
    throw ExitError(
        exit_status::kKeyRefused,
        exit_status::WithHint(Utf8FromText(j.why.message), StatusHint(exit_status::kKeyRefused)));
  }
}

Secret ReadKey(const KeySources& sources, KeyUse use) {
  const Source key{sources.key_file,
                   "SKARNEL_KEY",
                   "Key: ",
                   "Repeat the key: ",
                   "key",
                   "--key-file or SKARNEL_KEY",
                   true};
  return Read(key, use, Fallback::kAsk);
}

Keys ReadKeys(const KeySources& sources, KeyUse use, Console& console) {
  Keys keys;
  keys.key = ReadKey(sources, use);
  const Source pcc{sources.pcc_file,
                   "SKARNEL_PCC",
                   "Second key (PCC): ",
                   "Repeat the second key (PCC): ",
                   "second key",
                   "--pcc-file or SKARNEL_PCC",
                   false};
  keys.pcc = Read(pcc, use, sources.ask_pcc ? Fallback::kAsk : Fallback::kEmpty);
  JudgeCodePage(keys.key.text(), "key", use, console);
  JudgeCodePage(keys.pcc.text(), "second key (PCC)", use, console);
  if (use == KeyUse::kEncrypt && !sources.weak_key_ok) WarnIfWeak(keys, console);
  return keys;
}

}  // namespace skarnel::cli
