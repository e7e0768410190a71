/*
 * Runs one whole input through the component's byte transform in memory and writes the result to
 * one output. Both commands share a single path and differ only in the transform's direction and
 * the statuses a failure gets.
 */
#include <cstdint>
#include <vector>

#include "commands/byte_transform.hpp"
#include "commands/commands.hpp"
#include "commands/component_object.hpp"
#include "commands/exit_status.hpp"
#include "commands/io.hpp"
#include "commands/key_input.hpp"
#include "skarnel/error.hpp"

namespace skarnel::cli {
namespace {

int RunRaw(const Options& o, Console& console, KeyUse use) {
  // Comes before the input and the key are read, so a refusal costs the user neither.
  if (use == KeyUse::kEncrypt) RefuseEncryptedToTerminal(o.output, o.force);
  auto data = ReadAll(o.input);
  const Keys keys = ReadKeys(o.keys, use, console);
  auto obj = NewComponentObject(console.bar(), 0);
  const bool encrypt = use == KeyUse::kEncrypt;
  console.bar().Begin(1, "data", data.size());
  try {
    obj->SetKey(keys.key.text(), keys.pcc.text());
    if (encrypt) {
      EncodeBytes(*obj, data);
    } else {
      DecodeBytes(*obj, data);
    }
  } catch (const RuntimeError& error) {
    console.bar().End();
    throw ExitError(encrypt ? exit_status::kEncryptFailed : exit_status::kDecryptFailed,
                    error.what());
  }
  console.bar().End();
  // An interrupt sets this flag through the yield hook instead of throwing, so a transform that
  // returned normally may have stopped partway. Checking before the write keeps such data out of
  // the output.
  if (obj->AbortKesmoRun() == kTrue) {
    const int status = encrypt ? exit_status::kEncodingAborted : exit_status::kDecodingAborted;
    throw ExitError(status, exit_status::ComponentMessage(status));
  }
  WriteAll(o.output, data, o.force,
           encrypt ? exit_status::kEncryptFailed : exit_status::kDecryptFailed);
  return exit_status::kOk;
}

}  // namespace

int RawEncrypt(const Options& o, Console& console) {
  return RunRaw(o, console, KeyUse::kEncrypt);
}
int RawDecrypt(const Options& o, Console& console) {
  return RunRaw(o, console, KeyUse::kDecrypt);
}

}  // namespace skarnel::cli
