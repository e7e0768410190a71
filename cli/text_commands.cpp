#include "commands.hpp"

#include <algorithm>

#include "armour.hpp"
#include "component_object.hpp"
#include "exit_status.hpp"
#include "io.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "utf8.hpp"

namespace skarnel::cli {
namespace {

constexpr Integer kArmourValid = 1;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

const char* const kArmourNames[] = {"none", "valid", "bad version", "incomplete"};

// The input as text. A leading byte order mark is dropped: it is no part of the text.
String ReadText(const Options& o) {
  const auto bytes = ReadAll(o.input);
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (view.starts_with(kUtf8Bom)) view.remove_prefix(3);
  String text;
  if (!DecodeUtf8(view, text)) {
    throw ExitError(exit_status::kWrongKind, "the input is not UTF-8 text");
  }
  return text;
}

void WriteText(const Options& o, const String& text, int failure_status) {
  const std::string utf8 = EncodeUtf8(text);
  WriteAll(o.output, std::vector<std::uint8_t>(utf8.begin(), utf8.end()), o.force, failure_status);
}

void WarnOutsideCodePage(const String& text, Console& console) {
  if (!std::all_of(text.begin(), text.end(), InCodePage)) {
    console.Note("note: characters outside Windows-1252 in the text will come back as \"?\"");
  }
}

// Runs one entry operation of `obj` under the progress bar; a run-time error it raises ends
// the command with `error_status` and the error's description.
template <class Operation>
String RunEntry(clsDecryption& obj, Console& console, int error_status, Operation&& operation) {
  console.bar().Begin(1, "text");
  String result;
  try {
    result = operation();
  } catch (const RuntimeError& error) {
    console.bar().End();
    throw ExitError(error_status, error.what());
  }
  console.bar().End();
  if (obj.KesmoReturnValue() != 0) {
    throw ExitError(obj.KesmoReturnValue(), EncodeUtf8(obj.KesmoReturnString()));
  }
  return result;
}

}  // namespace

int TextEncrypt(const Options& o, Console& console) {
  const String text = ReadText(o);
  WarnOutsideCodePage(text, console);
  const Keys keys = ReadKeys(o.keys, KeyUse::kEncrypt);
  auto obj = NewComponentObject(console.bar(), 0);
  obj->cse(0);
  const String body = RunEntry(*obj, console, exit_status::kEncryptFailed, [&] {
    return obj->EncDataSym(text, keys.key.text(), keys.pcc.text());
  });
  WriteText(o, ArmourMessage(body), exit_status::kEncryptFailed);
  return exit_status::kOk;
}

int TextDecrypt(const Options& o, Console& console) {
  const String armoured = FindArmour(ReadText(o));
  auto obj = NewComponentObject(console.bar(), 0);
  const Integer kind = obj->CheckKesmoText(armoured);
  const String body = kind == kArmourValid ? BodyOf(armoured) : armoured;
  const Keys keys = ReadKeys(o.keys, KeyUse::kDecrypt);
  obj->cse(kind);
  const String text = RunEntry(*obj, console, exit_status::kTextFailed, [&] {
    return obj->DecDataSym(body, keys.key.text(), keys.pcc.text());
  });
  WriteText(o, text, exit_status::kDecryptFailed);
  return exit_status::kOk;
}

int TextCheck(const Options& o, Console& console) {
  clsDecryption obj;
  const Integer kind = obj.CheckKesmoText(FindArmour(ReadText(o)));
  console.Result(kind >= 0 && kind <= 3 ? kArmourNames[kind] : std::to_string(kind));
  return exit_status::kOk;
}

}  // namespace skarnel::cli
