// An output file written while the file engine still works on its content.
//
// The failures of naming, creating and writing the file are held back and raised by Commit,
// where a write of the whole finished file would have met them: a name failure before the
// busy cursor shows, the others under it. The temporary file goes as soon as a write fails,
// and when the output is dropped without a Commit; a reader never sees a partial output.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "engine/poll.hpp"
#include "file/format.hpp"
#include "platform/files.hpp"
#include "skarnel/pending_output.hpp"

namespace skarnel::file {

class StagedOutput {
 public:
  explicit StagedOutput(platform::OnExisting existing,
                        platform::Flush flush = platform::Flush::kAtCommit)
      : existing_(existing), flush_(flush) {}

  // The first call names the output and creates its temporary file; no name means no
  // output. Later calls do nothing.
  void Open(const std::function<std::optional<std::filesystem::path>()>& name);
  // The output takes the permissions and times of the file it is made from.
  void KeepAttributes(const platform::FileAttributes& source) { source_ = source; }
  // Appends the next bytes; nothing once a failure is held.
  void Append(std::span<const std::uint8_t> bytes);

  // True when Open named an output, or failed to.
  bool Wanted() const { return name_ || name_error_; }
  const std::filesystem::path& name() const { return *name_; }

  // Raises the held failure, or flushes the file and renames it over its name under the
  // busy cursor. Returns the written file's identity.
  FileIdentity Commit(const engine::Poll& poll);
  // Raises the held failure as Commit would, or hands the finished file over uncommitted.
  PendingOutput Release(const engine::Poll& poll);

 private:
  // Raises the held failure, the name's before the busy cursor shows and the file's under
  // it, or takes the finished file.
  platform::StagedFile TakeFinished(const engine::Poll& poll);
  // Runs a write to the file; a failure is held and the file goes.
  void Write(const std::function<void()>& write);

  platform::OnExisting existing_;
  platform::Flush flush_;
  std::optional<std::filesystem::path> name_;
  std::optional<platform::StagedFile> file_;
  std::optional<platform::FileAttributes> source_;
  std::exception_ptr name_error_;
  std::exception_ptr file_error_;
  bool opened_ = false;
};

}  // namespace skarnel::file
