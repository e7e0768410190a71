/*
 * Implements the commands that encrypt, decrypt and check a text message. Each reads its whole
 * input as UTF-8 through ReadText; the two that need keys then get them from ReadKeys, run one
 * operation of the component through RunEntry and write the result with WriteText. Failures leave
 * as ExitError, carrying the exit status and the message. The armour kind found by CheckKesmoText
 * steers decryption and is all that the check reports.
 */
#include <unistd.h>

#include "commands.hpp"

#include "component_object.hpp"
#include "exit_status.hpp"
#include "io.hpp"
#include "json.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/status.hpp"
#include "skarnel/text_armour.hpp"
#include "utf8.hpp"

namespace skarnel::cli {
namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr std::u16string_view kBase64AndBlanks =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \t\r\n";

// Indexed by the kind CheckKesmoText returns, so the order must follow those values.
const char* const kArmourNames[] = {"none", "valid", "bad version", "incomplete"};

bool FromStandardInput(const Options& o) {
  return o.input.empty() || o.input == "-";
}

// The input as text. A leading byte order mark is dropped: it is no part of the text.
String ReadText(const Options& o, Console& console) {
  if (FromStandardInput(o) && isatty(STDIN_FILENO) == 1) {
    console.Note("skarnel: reading the text from the terminal; end with Ctrl-D");
  }
  const auto bytes = ReadAll(o.input);
  // `view` only points into `bytes`, which has to outlive the decoding below.
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (view.starts_with(kUtf8Bom)) view.remove_prefix(3);
  String text;
  if (!DecodeUtf8(view, text)) {
    throw ExitError(exit_status::kWrongKind, "the input is not UTF-8 text");
  }
  return text;
}

// A text shown on a terminal ends with a line end, so that the prompt starts on a line of its
// own.
void WriteText(const Options& o, const String& text, int failure_status) {
  std::string utf8 = EncodeUtf8(text);
  const bool to_terminal = (o.output.empty() || o.output == "-") && isatty(STDOUT_FILENO) == 1;
  // Only a terminal gets the added line end; a file or a pipe receives exactly the text.
  if (to_terminal && !utf8.ends_with('\n')) utf8 += '\n';
  WriteAll(o.output, std::vector<std::uint8_t>(utf8.begin(), utf8.end()), o.force, failure_status);
}

// Only a note: the command goes on and encrypts the text all the same.
void WarnOutsideCodePage(const String& text, Console& console) {
  if (!AllInCodePage(text)) {
    console.Note("note: characters outside Windows-1252 in the text will come back as \"?\"");
  }
}

// Runs one entry operation of `obj` under the progress bar; a run-time error it raises ends
// the command with `error_status` and the error's description.
template <class Operation>
String RunEntry(clsDecryption& obj, Console& console, int error_status, Operation&& operation) {
  // The bar is ended on both ways out of the operation, before any error is raised.
  console.bar().Begin(1, "text");
  String result;
  try {
    result = operation();
  } catch (const RuntimeError& error) {
    console.bar().End();
    throw ExitError(error_status, error.what());
  }
  console.bar().End();
  // An operation can also fail without throwing: it then leaves a status other than 0 on the
  // object, which becomes the exit status of the command.
  if (const Integer status = obj.KesmoReturnValue(); status != 0) {
    const String message = obj.KesmoReturnString();
    throw ExitError(status,
                    exit_status::WithHint(EncodeUtf8(message), StatusHint(status, message)));
  }
  return result;
}

}  // namespace

int TextEncrypt(const Options& o, Console& console) {
  const String text = ReadText(o, console);
  WarnOutsideCodePage(text, console);
  const Keys keys = ReadKeys(o.keys, KeyUse::kEncrypt, console);
  auto obj = NewComponentObject(console.bar(), 0);
  obj->cse(0);
  const String body = RunEntry(*obj, console, exit_status::kEncryptFailed, [&] {
    return obj->EncDataSym(text, keys.key.text(), keys.pcc.text());
  });
  // The operation yields the bare body; the armour is put around it only here, and TextDecrypt
  // takes it off again before its own operation.
  WriteText(o, ArmourMessage(body), exit_status::kEncryptFailed);
  return exit_status::kOk;
}

int TextDecrypt(const Options& o, Console& console) {
  const String armoured = FindArmouredMessage(ReadText(o, console));
  auto obj = NewComponentObject(console.bar(), 0);
  const Integer kind = obj->CheckKesmoText(armoured);
  // Without armour, a text made only of Base64 characters and blanks is still tried as a bare
  // body: "SGk=" passes, "Hi!" is refused for its "!". An empty text passes this test as well.
  if (kind == text_armour::kNone && armoured.find_first_not_of(kBase64AndBlanks) != String::npos) {
    throw ExitError(exit_status::kWrongKind, "no text message found in the input");
  }
  // Only valid armour is cut away. For the other kinds the whole text goes to the operation, and
  // the object is told the kind through cse.
  const String body = kind == text_armour::kValid ? ArmouredBody(armoured) : armoured;
  const Keys keys = ReadKeys(o.keys, KeyUse::kDecrypt, console);
  obj->cse(kind);
  const String text = RunEntry(*obj, console, exit_status::kTextFailed, [&] {
    return obj->DecDataSym(body, keys.key.text(), keys.pcc.text());
  });
  WriteText(o, text, exit_status::kDecryptFailed);
  return exit_status::kOk;
}

int TextCheck(const Options& o, Console& console) {
  clsDecryption obj;
  const Integer kind = obj.CheckKesmoText(FindArmouredMessage(ReadText(o, console)));
  // A kind outside the table is shown as its number instead of being used as an index.
  const std::string armour = kind >= 0 && kind <= 3 ? kArmourNames[kind] : std::to_string(kind);
  // The input has been read by now, so text that is not UTF-8 ends even a quiet check with an
  // error.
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
