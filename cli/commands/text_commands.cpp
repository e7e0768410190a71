#include <unistd.h>

#include "commands/commands.hpp"

#include "commands/component_object.hpp"
#include "commands/exit_status.hpp"
#include "commands/io.hpp"
#include "skarnel/error.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"
#include "skarnel/text_armour.hpp"
#include "skarnel/texts.hpp"
#include "skarnel/utf8.hpp"
#include "terminal/json.hpp"
#include "terminal/system.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

const char* const kArmourNames[] = {"none", "valid", "bad version", "incomplete"};

bool FromStandardInput(const Options& o) {
  return o.input.empty() || o.input == "-";
}

using Bytes = std::vector<std::uint8_t>;

std::string_view CharsOf(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

[[noreturn]] void RefuseNonUtf8() {
  throw ExitError(exit_status::kWrongKind, "the input is not UTF-8 text");
}

// The input's bytes, to be read as UTF-8. A leading byte order mark is dropped: it is no part
// of the text.
Bytes ReadInput(const Options& o, Console& console) {
  if (FromStandardInput(o) && IsTerminal(STDIN_FILENO)) {
    console.Note("skarnel: reading the text from the terminal; end with Ctrl-D");
  }
  Bytes bytes = ReadAll(o.input);
  if (CharsOf(bytes).starts_with(kUtf8Bom)) bytes.erase(bytes.begin(), bytes.begin() + 3);
  return bytes;
}

// The message found in the input, which must be UTF-8.
FoundMessage ReadMessage(const Options& o, Console& console) {
  const Bytes input = ReadInput(o, console);
  if (!IsUtf8(CharsOf(input))) RefuseNonUtf8();
  return FindMessage(input);
}

// A text shown on a terminal ends with a line end, so that the prompt starts on a line of its
// own.
void WriteText(const Options& o, Bytes& utf8, int failure_status) {
  const bool to_terminal = (o.output.empty() || o.output == "-") && IsTerminal(STDOUT_FILENO);
  if (to_terminal && (utf8.empty() || utf8.back() != '\n')) utf8.push_back('\n');
  WriteAll(o.output, utf8, o.force, failure_status);
}

// Runs one entry operation of `obj` under the progress bar; a run-time error it raises ends
// the command with `error_status` and the error's description.
template <class Operation>
void RunEntry(clsDecryption& obj, Console& console, int error_status, Operation&& operation) {
  console.bar().Begin(1, "text");
  try {
    operation();
  } catch (const RuntimeError& error) {
    console.bar().End();
    throw ExitError(error_status, error.what());
  }
  console.bar().End();
  if (const Integer status = obj.KesmoReturnValue(); status != 0) {
    const String message = obj.KesmoReturnString();
    throw ExitError(status,
                    exit_status::WithHint(Utf8FromText(message), StatusHint(status, message)));
  }
}

}  // namespace

// Both commands work on bytes, the text in the code page inside, so that a long text is held
// only as often as each stage needs it.
int TextEncrypt(const Options& o, Console& console) {
  Bytes text = ReadInput(o, console);
  bool all_in_code_page = true;
  if (!KeyBytesFromUtf8(text, all_in_code_page)) RefuseNonUtf8();
  if (!all_in_code_page) {
    console.Note("note: characters outside Windows-1252 in the text will come back as \"?\"");
  }
  const Keys keys = ReadKeys(o.keys, KeyUse::kEncrypt, console);
  auto obj = NewComponentObject(console.bar(), 0);
  obj->cse(0);
  RunEntry(*obj, console, exit_status::kEncryptFailed,
           [&] { obj->EncryptText(text, keys.key.text(), keys.pcc.text()); });
  Bytes armoured = ArmourMessage(text);
  Bytes().swap(text);
  WriteText(o, armoured, exit_status::kEncryptFailed);
  return exit_status::kOk;
}

int TextDecrypt(const Options& o, Console& console) {
  FoundMessage found = ReadMessage(o, console);
  auto obj = NewComponentObject(console.bar(), 0);
  if (!found.found) throw ExitError(exit_status::kWrongKind, "no text message found in the input");
  const Keys keys = ReadKeys(o.keys, KeyUse::kDecrypt, console);
  console.bar().Begin(1, "text");
  OpenedText opened = OpenMessage(*obj, found, keys.key.text(), keys.pcc.text());
  console.bar().End();
  if (!opened) {
    const int status = opened.status != 0 ? opened.status : exit_status::kTextFailed;
    throw ExitError(status, exit_status::WithHint(Utf8FromText(opened.message), opened.hint));
  }
  WriteText(o, opened.text, exit_status::kDecryptFailed);
  return exit_status::kOk;
}

int TextCheck(const Options& o, Console& console) {
  const Integer kind = ReadMessage(o, console).armour;
  const std::string armour = kind >= 0 && kind <= 3 ? kArmourNames[kind] : std::to_string(kind);
  if (o.quiet) return exit_status::kOk;
  if (o.json) {
    JsonLine line;
    line.Add("name", FromStandardInput(o) ? "-" : o.input).Add("armour", armour);
    console.Result(line.Add("status", 0).Add("message", "").Text());
  } else {
    console.Result(armour);
  }
  return exit_status::kOk;
}

}  // namespace skarnel::cli
