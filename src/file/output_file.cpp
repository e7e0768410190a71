/*
 * Writes an output file in pieces through a staged file that takes its final name at Commit. The
 * implementation pointer doubles as the state: it is set while the output is open and null once it
 * is committed, failed or moved from.
 */
#include "skarnel/output_file.hpp"

#include <stdexcept>
#include <utility>

#include "file/file_ops.hpp"
#include "platform/files.hpp"

namespace skarnel {

struct OutputFile::Impl {
  platform::StagedFile file;
};

OutputFile::OutputFile(const std::filesystem::path& name, ExistingOutput existing) {
  const platform::OnExisting on_existing = file::OnExistingOf(existing);
  // Refusing first means that a name already taken costs no temporary file.
  if (on_existing == platform::OnExisting::kFail) platform::RefuseExisting(name);
  impl_ = std::make_unique<Impl>(Impl{platform::StagedFile(name, on_existing)});
}

// Defaulted here, where Impl is complete, as unique_ptr needs to destroy it.
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;

void OutputFile::MakePrivate() {
  if (!impl_) throw std::logic_error("OutputFile::MakePrivate: the output is done");
  impl_->file.KeepAttributes(platform::PrivateAttributes());
}

void OutputFile::Append(std::span<const std::uint8_t> bytes) {
  if (!impl_) throw std::logic_error("OutputFile::Append: the output is done");
  try {
    impl_->file.Append(bytes);
  } catch (...) {
    // A failed write ends the output, so no later piece can follow a gap.
    impl_.reset();
    throw;
  }
}

void OutputFile::Commit() {
  if (!impl_) throw std::logic_error("OutputFile::Commit: the output is done");
  // Moved out first, so even a failed Commit leaves the output done.
  std::unique_ptr<Impl> impl = std::move(impl_);
  impl->file.Commit();
}

void WriteOutputFile(const std::filesystem::path& name, std::span<const std::uint8_t> bytes,
                     ExistingOutput existing) {
  OutputFile output(name, existing);
  output.Append(bytes);
  output.Commit();
}

}  // namespace skarnel
