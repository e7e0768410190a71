// A named output written whole or not at all, as the file operations write theirs.
//
// The bytes go to a new file in the output's directory that has no name while it is written
// (where the file system allows it; elsewhere a hidden file only its owner can read, which
// the recursive walks never take as an input). Commit flushes it to disk and only then gives
// it the output name, which with ExistingOutput::kRefuse never replaces a file. A process
// that dies part-way leaves no output and no partial file behind; a failure leaves every
// existing file as it was. The output has the permissions of a new file (0666 less the
// umask).
//
// Nothing here throws for a failure of the file: each is reported as a WriteResult holding
// the run-time error of its kind and the system's reason: 58 "File already exists" for an
// output that is refused, 61 "Disk full", 76 "Path not found", 70 "Permission denied" and the
// rest as the file operations report them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "skarnel/export.h"
#include "skarnel/result.hpp"
#include "skarnel/streams.hpp"

namespace skarnel {

// A write that failed: the run-time error's description as the message, the system's
// reason ("No space left on device") as the hint.
struct WriteResult : Result {
  std::int32_t error = 0;  // the run-time error's number (error_number in skarnel/error.hpp)
  int system_error = 0;    // the errno value; 0 when the system gave none
};

class SKARNEL_CXX_API OutputFile {
 public:
  // Creates the unnamed file. With kRefuse an output that exists already fails at once,
  // before anything is written. Such a failure is what opened(), Append and Commit return.
  OutputFile(const std::filesystem::path& name, ExistingOutput existing);
  // Removes the file unless it was committed.
  ~OutputFile();
  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;

  const WriteResult& opened() const { return opening_; }

  // The output is to be readable and writable by its owner alone (0600), as a key file is.
  void MakePrivate();
  // Appends the next bytes.
  WriteResult Append(std::span<const std::uint8_t> bytes);
  // Flushes the file to disk, puts it in place under its name and makes that durable.
  WriteResult Commit();
  // A failure of Append or Commit removes the new file, and a failed or committed output is
  // done: using it again throws std::logic_error.

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  WriteResult opening_;  // why the file could not be created
};

// Writes `bytes` as the whole of the output `name` through an OutputFile.
SKARNEL_CXX_API WriteResult WriteOutputFile(const std::filesystem::path& name,
                                            std::span<const std::uint8_t> bytes,
                                            ExistingOutput existing);

}  // namespace skarnel
