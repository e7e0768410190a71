#include "file/staged_output.hpp"

#include <memory>

#include "file/pending_output.hpp"

namespace skarnel::file {

void StagedOutput::Open(const std::function<std::optional<std::filesystem::path>()>& name) {
  if (opened_) return;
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
  if (!file_) return;
  try {
    file_->Append(bytes);
  } catch (...) {
    file_error_ = std::current_exception();
    file_.reset();
  }
}

platform::FileIdentity StagedOutput::Commit(detail::ObjectState& obj) {
  if (name_error_) std::rethrow_exception(name_error_);
  auto poll = obj.poll();
  poll.ShowBusyCursor();
  if (file_error_) std::rethrow_exception(file_error_);
  platform::FileIdentity written = file_->Commit();
  file_.reset();
  poll.RestoreCursor();
  return written;
}

PendingOutput StagedOutput::Release(detail::ObjectState& obj) {
  if (name_error_) std::rethrow_exception(name_error_);
  auto poll = obj.poll();
  poll.ShowBusyCursor();
  if (file_error_) std::rethrow_exception(file_error_);
  PendingOutput pending(std::make_unique<PendingOutput::Impl>(*name_, std::move(*file_)));
  file_.reset();
  poll.RestoreCursor();
  return pending;
}

void StagedContent::Start(const String& extension) {
  output_.Open([&] { return name_for_(extension); });
}

void StagedContent::Progress(std::span<const std::uint8_t> content) {
  output_.Append(content.subspan(written_));
  written_ = content.size();
}

}  // namespace skarnel::file
