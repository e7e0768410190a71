/*
 * Hands a finished, uncommitted output to its holder, who puts it in place with one Commit.
 * Destroying the object drops what it holds.
 */
#include "file/pending_output.hpp"

#include <stdexcept>
#include <utility>

#include "file/write_result.hpp"

namespace skarnel {

PendingOutput::PendingOutput() = default;
PendingOutput::~PendingOutput() = default;
PendingOutput::PendingOutput(PendingOutput&&) noexcept = default;
PendingOutput& PendingOutput::operator=(PendingOutput&&) noexcept = default;
PendingOutput::PendingOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

const std::filesystem::path& PendingOutput::name() const {
  return impl_->name;
}

WriteResult PendingOutput::Commit() {
  if (!impl_) throw std::logic_error("PendingOutput::Commit: no output to commit");
  // Taking the contents first makes the object empty even when the write fails, so a second Commit
  // throws logic_error.
  std::unique_ptr<Impl> impl = std::move(impl_);
  return file::Attempt([&] { impl->file.Commit(); });
}

}  // namespace skarnel
