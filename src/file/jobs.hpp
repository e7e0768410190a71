// The runs of file encryption and decryption around the format engine, with their endings.
//
// A job says where the bytes come from and where they go; the run clears AbortKesmoRun,
// turns an abort, a refusal or any failure into the status of its outcome (11, 12
// encrypting; 5, 21, 22, 23 decrypting) with the failure's description, restores the cursor
// and makes the final progress reports. Nothing is stored after an abort, a refusal or a
// status left by the decompressor. Neither run lets a failure through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/run_context.hpp"
#include "file/format.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

enum class Ending { kCompleted, kAborted, kRefused, kFailed };

// How a run ended, with the status and ErrorDetail it leaves.
struct RunOutcome : engine::Outcome {
  Ending ending = Ending::kCompleted;
};

struct EncryptionJob {
  // Opens the content and sets the extension to store.
  std::function<std::unique_ptr<engine::ByteSource>(String& extension)> open;
  // Takes the encrypted file piece by piece while it is made (see SealContent).
  engine::ByteSink stream;
  // Runs once the whole encrypted file reached `stream`.
  std::function<void()> store;
  // Runs after a completed store (the deletion of a replaced source).
  std::function<void()> after_store;
  // What the salt carries at its start (SealContent).
  std::vector<std::uint8_t> salt_note;
};

// kCompleted when the file reached `store`; status 11 (kAborted) or 12 (kFailed) otherwise.
RunOutcome RunEncryption(engine::RunContext& run, const EncryptionJob& job, std::u16string_view key,
                         std::u16string_view pcc);

struct DecryptionJob {
  // Opens the encrypted file.
  std::function<std::unique_ptr<engine::ByteSource>()> open;
  // OpenContent's: makes the output ready for the stored extension; takes the content while
  // it is decrypted, on a worker thread on a long block; tells that the sink takes no more.
  // `start` and `refused` may be empty.
  std::function<void(const String& extension)> start;
  engine::ByteSink sink;
  std::function<bool()> refused;
  // Runs once the whole content reached the sink, with its stored extension.
  std::function<void(const String& extension)> store;
};

// kCompleted also with status 5 from the decompressor, when nothing was stored; otherwise
// status 21 (kAborted), 23 (kRefused) or 22 (kFailed).
RunOutcome RunDecryption(engine::RunContext& run, const DecryptionJob& job, std::u16string_view key,
                         std::u16string_view pcc);

}  // namespace skarnel::file
