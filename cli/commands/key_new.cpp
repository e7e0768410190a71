
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "commands/commands.hpp"
#include "commands/exit_status.hpp"
#include "commands/io.hpp"
#include "commands/secret.hpp"
#include "skarnel/clsDecryption.hpp"
#include "skarnel/error.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/output_file.hpp"
#include "terminal/system.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

// Letters, digits and punctuation that no shell quoting, key file line end, code page or
// trimming changes; the punctuation is all of the kind that KeyQuality counts as special.
constexpr std::string_view kKeyCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.,+=@%";

std::uint8_t RandomByte() {
  std::uint8_t byte;
  SystemRandom({&byte, 1});
  return byte;
}

// A uniform draw from the set: bytes that would favour its first characters are drawn again.
char RandomCharacter() {
  const unsigned limit = 256 - 256 % kKeyCharacters.size();
  for (;;) {
    const std::uint8_t byte = RandomByte();
    if (byte < limit) return kKeyCharacters[byte % kKeyCharacters.size()];
  }
}

bool HasEveryClass(std::string_view key) {
  auto any = [&](std::string_view set) { return key.find_first_of(set) != std::string::npos; };
  return any("ABCDEFGHIJKLMNOPQRSTUVWXYZ") && any("abcdefghijklmnopqrstuvwxyz") &&
         any("0123456789") && any("-.,+=@%");
}

// A key of `length` characters and a line end, which the component accepts with the full
// score; one draw in a great many lacks a class and is made again. Its room is reserved
// first, so that no character of it is ever held in the string's own short buffer.
SecretUtf8 NewKey(std::size_t length) {
  SecretUtf8 key;
  key.reserve(std::max<std::size_t>(length + 1, 32));
  for (;;) {
    key.clear();
    for (std::size_t i = 0; i < length; ++i) key += RandomCharacter();
    SecretText text;
    SecretTextFromUtf8(key, text);
    const KeyJudgement judged = JudgeKey(text);
    if (HasEveryClass(key) && judged.valid && judged.quality == 100) {
      key += '\n';
      return key;
    }
  }
}

// A key file readable by its owner alone, which has no name until it is complete: a run
// that dies part-way leaves no key behind.
void WriteSecretFile(const std::string& path, std::string_view content, bool force) {
  OutputFile output(PathFromUtf8(path), force ? ExistingOutput::kReplace : ExistingOutput::kRefuse);
  output.MakePrivate();
  WriteResult written =
      output.Append({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
  if (written) written = output.Commit();
  if (written.error == error_number::kFileAlreadyExists) {
    throw ExitError(exit_status::kCannotWrite,
                    ShownName(path) + " exists (use --force to replace it)");
  }
  if (!written) throw ExitError(exit_status::kCannotWrite, ShownName(path) + ": " + written.hint);
}

void WriteStandardOutput(std::string_view content) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  if (WriteFd(STDOUT_FILENO, bytes) != bytes.size()) {
    throw ExitError(exit_status::kCannotWrite,
                    std::string("standard output: ") + std::strerror(errno));
  }
}

}  // namespace

int KeyNew(const Options& o, Console& console) {
  if (o.output.empty() && IsTerminal(STDOUT_FILENO) && !o.show) {
    console.Error(
        "skarnel: warning: the new key is shown on the terminal and stays in its scroll-back; "
        "-o FILE writes it to a file of mode 0600 instead (--show silences this)");
  }
  const SecretUtf8 key = NewKey(o.key_length);
  const SecretUtf8 pcc = o.make_pcc ? NewKey(o.key_length) : SecretUtf8();
  if (o.output.empty()) {
    WriteStandardOutput(key);
    WriteStandardOutput(pcc);
  } else {
    WriteSecretFile(o.output, key, o.force);
    if (o.make_pcc) WriteSecretFile(o.output + ".pcc", pcc, o.force);
    console.Note("skarnel: new key written to " + ShownName(o.output) +
                 (o.make_pcc ? ", second key (PCC) to " + ShownName(o.output + ".pcc") : ""));
  }
  return exit_status::kOk;
}

}  // namespace skarnel::cli
