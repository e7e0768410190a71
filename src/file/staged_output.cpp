/*
 * Stages an output in a temporary file while its content is still being made. Open comes first,
 * then Append, then one Commit or Release, both of which go through TakeFinished. An empty file_
 * turns writes into no-ops, whether no name was given or a failure dropped the file.
 */
#include "file/staged_output.hpp"

#include <memory>

#include "file/pending_output.hpp"

namespace skarnel::file {

void StagedOutput::Open(const std::function<std::optional<std::filesystem::path>()>& name) {
  if (opened_) return;
  // Set before name() runs, so a naming that throws is not tried again.
  opened_ = true;
  try {
    name_ = name();
  } catch (...) {
    name_error_ = std::current_exception();
    return;
  }
  if (!name_) return;
  try {
    file_.emplace(*name_, existing_, flush_);
  } catch (...) {
    file_error_ = std::current_exception();
  }
}

void StagedOutput::Append(std::span<const std::uint8_t> bytes) {
  Write([&] { file_->Append(bytes); });
}

void StagedOutput::Write(const std::function<void()>& write) {
  if (!file_) return;
  try {
    write();
  } catch (...) {
    file_error_ = std::current_exception();
    file_.reset();
  }
}

platform::StagedFile StagedOutput::TakeFinished(const engine::Poll& poll) {
  if (name_error_) std::rethrow_exception(name_error_);
  poll.ShowBusyCursor();
  // Through Write, so a failure here lands in file_error_ and is raised just below.
  Write([&] { file_->WriteOut(); });
  if (file_error_) std::rethrow_exception(file_error_);
  platform::StagedFile file = std::move(*file_);
  // A moved-from optional still counts as full; the reset makes later writes no-ops.
  file_.reset();
  if (source_) file.KeepAttributes(*source_);
  return file;
}

FileIdentity StagedOutput::Commit(const engine::Poll& poll) {
  FileIdentity written = TakeFinished(poll).Commit();
  poll.RestoreCursor();
  return written;
}

PendingOutput StagedOutput::Release(const engine::Poll& poll) {
  platform::StagedFile file = TakeFinished(poll);
  PendingOutput pending(std::make_unique<PendingOutput::Impl>(*name_, std::move(file)));
  poll.RestoreCursor();
  return pending;
}

}  // namespace skarnel::file
