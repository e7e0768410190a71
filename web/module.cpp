// The web page's module: the public interface for the page's worker, one call a job.
//
// Keys come in as UTF-8 bytes that the worker wrote into the module's memory (never as a
// JavaScript string copied by the binding); every copy made here is wiped when the job
// ends, and so is the object with its cipher state. Files are read by position from the
// path the worker mounted them at (under their own names, which name the output), and their
// output goes to `write` piece by piece.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "skarnel/clsDecryption.hpp"
#include "skarnel/error.hpp"
#include "skarnel/files.hpp"
#include "skarnel/key_strength.hpp"
#include "skarnel/keys.hpp"
#include "skarnel/result.hpp"
#include "skarnel/status.hpp"
#include "skarnel/system_entropy.hpp"
#include "skarnel/texts.hpp"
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

// What a job ends with: whether it did its work, the status, the message and the plain hint.
val Outcome(const Result& result) {
  val out = val::object();
  out.set("ok", result.ok());
  out.set("status", result.status);
  out.set("message", Utf8FromText(result.message));
  out.set("hint", result.hint);
  return out;
}

val Outcome(const clsDecryption& obj) {
  Result result{obj.KesmoReturnValue(), obj.KesmoReturnString(), {}};
  if (const auto hint = StatusHint(result.status, result.message)) result.hint = *hint;
  return Outcome(result);
}

// A run-time error that ended a text job: its description, with no status.
val Failure(const RuntimeError& error) {
  return Outcome(Result{0, error.description(), {}});
}

val Text(val out, Bytes& utf8) {
  out.set("text", std::string(utf8.begin(), utf8.end()));
  SecureWipe(utf8.data(), utf8.size());
  return out;
}

val JudgeKey(std::uintptr_t key, std::size_t key_length, std::uintptr_t pcc,
             std::size_t pcc_length) {
  const Keys keys(key, key_length, pcc, pcc_length);
  const KeyJudgement j = skarnel::JudgeKey(keys.key(), keys.pcc());
  val out = Outcome(j.why);
  out.set("accepted", j.accepted);
  out.set("quality", j.quality);
  out.set("verdict", std::string(VerdictName(j.cost.verdict)));
  out.set("verdictLine", std::string(DescribeVerdict(j.cost.verdict)));
  out.set("duration", DescribeDuration(j.cost.seconds));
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
    return Failure(error);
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
  auto obj = NewObject(progress);
  OpenedText opened =
      OpenText(*obj, {reinterpret_cast<const std::uint8_t*>(pasted.data()), pasted.size()},
               keys.key(), keys.pcc());
  SecureWipe(pasted);
  return Text(Outcome(opened), opened.text);
}

// A file's output, to the page piece by piece.
StreamWriter ToPage(val write) {
  return [write](std::span<const std::uint8_t> bytes) {
    return write(emscripten::typed_memory_view(bytes.size(), bytes.data())).as<bool>();
  };
}

// What a file would become: {status, message, hint, encrypting, name}, the output named as
// the tool names it (an encrypted file's header decrypted with the keys for that).
val PlanFile(const FileJob& job) {
  val out = Outcome(job.planned());
  out.set("encrypting", job.planned().ok() && job.action() == FileAction::kEncrypt);
  out.set("name", job.output().filename().string());
  return out;
}

val LookAtFile(std::string path) {
  return PlanFile(FileJob::Look(path));
}

// Encrypts a plain file or decrypts an encrypted one, by its kind, with the output streamed
// to `write` in place of a file.
val RunFile(std::string path, std::uintptr_t key, std::size_t key_length, std::uintptr_t pcc,
            std::size_t pcc_length, val write, val progress) {
  const Keys keys(key, key_length, pcc, pcc_length);
  FileJob job = FileJob::Plan(path, keys.key(), keys.pcc());
  if (!job.planned().ok()) return PlanFile(job);
  auto obj = NewObject(progress);
  const std::filesystem::path source(path);
  if (job.action() == FileAction::kEncrypt) {
    obj->EncryptFileTo(source, ToPage(write), job.extension(), keys.key(), keys.pcc(),
                       ExistingOutput::kRefuse);
  } else {
    obj->DecryptFileTo(source, ToPage(write), keys.key(), keys.pcc(), ExistingOutput::kRefuse);
  }
  Result result{obj->KesmoReturnValue(), obj->KesmoReturnString(), {}};
  const auto hint =
      FileStatusHint(result.status, result.message, std::filesystem::file_size(source));
  if (hint) result.hint = *hint;
  val out = Outcome(result);
  for (const char* name : {"encrypting", "name"}) out.set(name, PlanFile(job)[name]);
  return out;
}

val Status(Integer code) {
  const auto message = StatusMessage(code);
  Result result{code, message ? *message : String(), {}};
  if (const auto hint = StatusHint(code)) result.hint = *hint;
  return Outcome(result);
}

}  // namespace

EMSCRIPTEN_BINDINGS(skarnel) {
  emscripten::function("judgeKey", &JudgeKey);
  emscripten::function("encryptText", &EncryptText);
  emscripten::function("decryptText", &DecryptText);
  emscripten::function("runFile", &RunFile);
  emscripten::function("lookAtFile", &LookAtFile);
  emscripten::function("status", &Status);
}

}  // namespace skarnel::web
