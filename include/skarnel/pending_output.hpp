// An output file finished, not yet under its name, and waiting to be put in place.
//
// EncryptFileTo and DecryptFileTo hand their output over in one of these when the caller
// asks to take the last step itself: a host with many files then goes on with the next one
// while the disk catches up. Commit flushes the file to disk, gives it the output name
// and makes that durable, as the calls do when they commit themselves; until
// then no reader sees the output. Destroying an uncommitted output removes its unfinished
// file. Any thread may commit an output, once.
#pragma once

#include <filesystem>
#include <memory>

#include "skarnel/export.h"
#include "skarnel/output_file.hpp"

namespace skarnel {

class SKARNEL_CXX_API PendingOutput {
 public:
  PendingOutput();
  ~PendingOutput();
  PendingOutput(PendingOutput&&) noexcept;
  PendingOutput& operator=(PendingOutput&&) noexcept;

  // True while it holds an output that is not committed yet.
  explicit operator bool() const { return impl_ != nullptr; }
  // The name the output goes to. REQUIRES: it holds an output.
  const std::filesystem::path& name() const;

  // Puts the output in place. A failure (a full disk, with ExistingOutput::kRefuse an output
  // that appeared meanwhile: 58 "File already exists") is returned and removes the unfinished
  // file. The output is spent either way; committing an empty one throws std::logic_error.
  WriteResult Commit();

  // Made by the library only: Impl is its own.
  struct Impl;
  explicit PendingOutput(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace skarnel
