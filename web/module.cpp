// The web page's module: the public interface for the page's worker, one call a job.
//
// Keys come in as UTF-8 bytes that the worker wrote into the module's memory (never as a
// JavaScript string copied by the binding); every copy made here is wiped when the job
// ends, and so is the object with its cipher state. Files are read by position from the
// path the worker mounted them at, and their output goes to `write` piece by piece.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/file_names.hpp"
#include "skarnel/formats.hpp"
#include "skarnel/key_strength.hpp"
#include "skarnel/status.hpp"
#include "skarnel/system_entropy.hpp"
#include "skarnel/text_armour.hpp"
#include "skarnel/utf8.hpp"
#include "skarnel/wipe.hpp"

namespace skarnel::web {
namespace {

using emscripten::val;
using Bytes = std::vector<std::uint8_t>;

// A key and the second key, read from the module's memory and wiped with this.
class Keys {
 public:
  Keys(std::uintptr_t key, std::size_t key_length, std::uintptr_t pcc, std::size_t pcc_length)
      : key_(Read(key, key_length)), pcc_(Read(pcc, pcc_length)) {}
  ~Keys() {
    SecureWipe(key_);
    SecureWipe(pcc_);
  }
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;
  const String& key() const { return key_; }
  const String& pcc() const { return pcc_; }

 private:
  // Room for the whole text first, so that the conversion leaves no copy behind.
  static String Read(std::uintptr_t at, std::size_t length) {
    String text;
    text.reserve(length);
    if (!TextFromUtf8({reinterpret_cast<const char*>(at), length}, text)) text.clear();
    return text;
  }
  String key_;
  String pcc_;
};

// An object for one job, with the system's entropy and the page's progress.
std::unique_ptr<clsDecryption> NewObject(val progress) {
  auto obj = std::make_unique<clsDecryption>();
  FeedSystemEntropy(*obj);
  HostHooks hooks;
  hooks.progress = [progress](Single percent) { progress(percent); };
  obj->SetHostHooks(std::move(hooks));
  return obj;
}

std::string Utf8(const String& text) {
  return Utf8FromText(text);
}

// What a job ends with: the status, the message and the plain hint.
val Outcome(Integer status, const String& message, std::optional<std::string> hint) {
  val out = val::object();
  out.set("status", status);
  out.set("message", Utf8(message));
  out.set("hint", hint ? *hint : std::string());
  return out;
}

val Outcome(const clsDecryption& obj) {
  const Integer status = obj.KesmoReturnValue();
  const String message = obj.KesmoReturnString();
  return Outcome(status, message, StatusHint(status, message));
}

val Failure(Integer status, const RuntimeError& error) {
  return Outcome(status, String(error.description()), std::nullopt);
}

val Text(val out, Bytes& utf8) {
  out.set("text", std::string(utf8.begin(), utf8.end()));
  SecureWipe(utf8.data(), utf8.size());
  return out;
}

val JudgeKey(std::uintptr_t key, std::size_t key_length, std::uintptr_t pcc,
             std::size_t pcc_length) {
  const Keys keys(key, key_length, pcc, pcc_length);
  clsDecryption obj;
  val out = val::object();
  bool accepted = false;
  std::string refusal;
  try {
    accepted = obj.IsValidKey(keys.key()) == kTrue;
    if (!accepted) refusal = Utf8(*StatusMessage(status::kKeyRefused));
  } catch (const RuntimeError& error) {
    refusal = error.what();
  }
  out.set("accepted", accepted);
  out.set("refusal", refusal);
  out.set("inCodePage", AllInCodePage(keys.key()) && AllInCodePage(keys.pcc()));
  int quality = -1;
  try {
    if (accepted) quality = obj.KeyQuality(keys.key());
  } catch (const RuntimeError&) {
    quality = -1;  // too long to score
  }
  out.set("quality", quality);
  const GuessCost cost = EstimateGuessCost(keys.key(), keys.pcc());
  out.set("verdict", std::string(VerdictName(cost.verdict)));
  out.set("verdictLine", std::string(DescribeVerdict(cost.verdict)));
  out.set("duration", DescribeDuration(cost.seconds));
  return out;
}

val EncryptText(std::string text, std::uintptr_t key, std::size_t key_length, std::uintptr_t pcc,
                std::size_t pcc_length, val progress) {
  const Keys keys(key, key_length, pcc, pcc_length);
  Bytes bytes(text.begin(), text.end());
  SecureWipe(text);
  bool all_in_code_page = true;
  if (!KeyBytesFromUtf8(bytes, all_in_code_page)) bytes.clear();
  auto obj = NewObject(progress);
  obj->cse(0);
  try {
    obj->EncryptText(bytes, keys.key(), keys.pcc());
  } catch (const RuntimeError& error) {
    return Failure(status::kEncodeAborted, error);
  }
  val out = Outcome(*obj);
  Bytes armoured = obj->KesmoReturnValue() == status::kOk ? ArmourMessage(bytes) : Bytes();
  out.set("outsideCodePage", !all_in_code_page);
  return Text(out, armoured);
}

// A pasted text: the message found in it, quoted or not, and decrypted.
val DecryptText(std::string pasted, std::uintptr_t key, std::size_t key_length, std::uintptr_t pcc,
                std::size_t pcc_length, val progress) {
  const Keys keys(key, key_length, pcc, pcc_length);
  Bytes armoured = FindArmouredMessage(
      {reinterpret_cast<const std::uint8_t*>(pasted.data()), pasted.size()});
  const Integer kind = CheckKesmoText(armoured);
  Bytes body = kind == text_armour::kValid ? ArmouredBody(armoured) : std::move(armoured);
  auto obj = NewObject(progress);
  obj->cse(kind);
  try {
    obj->DecryptText(body, keys.key(), keys.pcc());
  } catch (const RuntimeError& error) {
    return Failure(status::kTextRefused, error);
  }
  Utf8FromKeyBytes(body);
  return Text(Outcome(*obj), body);
}

// A file's output, to the page piece by piece; `name` is the output's name.
StreamWriter ToPage(val write) {
  return [write](std::span<const std::uint8_t> bytes) {
    return write(emscripten::typed_memory_view(bytes.size(), bytes.data())).as<bool>();
  };
}

// Encrypts a plain file or decrypts an encrypted one, by its kind, and names the output as
// the tool does.
val RunFile(std::string path, std::string name, std::uintptr_t key, std::size_t key_length,
            std::uintptr_t pcc, std::size_t pcc_length, val write, val progress) {
  const Keys keys(key, key_length, pcc, pcc_length);
  auto obj = NewObject(progress);
  const std::filesystem::path source(path);
  const std::filesystem::path named(name);
  if (std::filesystem::file_size(source) == 0) {
    return Outcome(status::kEmptyFile, *StatusMessage(status::kEmptyFile),
                   StatusHint(status::kEmptyFile));
  }
  std::string output;
  String source_name;
  TextFromUtf8(path, source_name);
  if (obj->CheckKesmoFile(source_name) == file_kind::kPlain) {
    output = EncryptedNameOf(named).string();
    obj->EncryptFileTo(source, ToPage(write), StoredExtensionOf(named), keys.key(), keys.pcc(),
                       ExistingOutput::kRefuse);
  } else {
    obj->DecryptFileTo(
        source,
        [&](const String& extension) {
          output = DecryptedNameOf(named, extension).string();
          return FileOutput(ToPage(write));
        },
        keys.key(), keys.pcc(), ExistingOutput::kRefuse);
  }
  val out = Outcome(*obj);
  out.set("name", output);
  return out;
}

Integer FileKind(std::string path) {
  String name;
  TextFromUtf8(path, name);
  return clsDecryption().CheckKesmoFile(name);
}

val Status(Integer code) {
  const auto message = StatusMessage(code);
  return Outcome(code, message ? *message : String(), StatusHint(code));
}

}  // namespace

EMSCRIPTEN_BINDINGS(skarnel) {
  emscripten::function("judgeKey", &JudgeKey);
  emscripten::function("encryptText", &EncryptText);
  emscripten::function("decryptText", &DecryptText);
  emscripten::function("runFile", &RunFile);
  emscripten::function("fileKind", &FileKind);
  emscripten::function("status", &Status);
}

}  // namespace skarnel::web
