/*
 * Writes an output file in steps: the constructor opens a staged file, Append adds to it and
 * Commit finishes it. Two members carry the state: a failed opening_ is returned by later calls of
 * Append and Commit, while a good opening_ without impl_ means the output is done, and using it
 * further is a logic error.
 */
#include "skarnel/output_file.hpp"

#include <stdexcept>
#include <utility>

#include "file/file_ops.hpp"
#include "file/write_result.hpp"
#include "platform/files.hpp"

namespace skarnel {

struct OutputFile::Impl {
  platform::StagedFile file;
};

OutputFile::OutputFile(const std::filesystem::path& name, ExistingOutput existing) {
  opening_ = file::Attempt([&] {
    const platform::OnExisting on_existing = file::OnExistingOf(existing);
    // Refuses a taken name before the staged file is made, so no bytes are written in vain.
    if (on_existing == platform::OnExisting::kFail) platform::RefuseExisting(name);
    impl_ = std::make_unique<Impl>(Impl{platform::StagedFile(name, on_existing)});
  });
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;

void OutputFile::MakePrivate() {
  if (!impl_ && opening_) throw std::logic_error("OutputFile::MakePrivate: the output is done");
  if (impl_) impl_->file.KeepAttributes(platform::PrivateAttributes());
}

WriteResult OutputFile::Append(std::span<const std::uint8_t> bytes) {
  if (!opening_) return opening_;
  if (!impl_) throw std::logic_error("OutputFile::Append: the output is done");
  WriteResult appended = file::Attempt([&] { impl_->file.Append(bytes); });
  // Dropped at the first failure, so a partial output cannot be committed.
  if (!appended) impl_.reset();
  return appended;
}

WriteResult OutputFile::Commit() {
  if (!opening_) return opening_;
  if (!impl_) throw std::logic_error("OutputFile::Commit: the output is done");
  // Taken out first, so the output is done whether or not the commit succeeds.
  std::unique_ptr<Impl> impl = std::move(impl_);
  return file::Attempt([&] { impl->file.Commit(); });
}

WriteResult WriteOutputFile(const std::filesystem::path& name, std::span<const std::uint8_t> bytes,
                            ExistingOutput existing) {
  OutputFile output(name, existing);
  if (WriteResult appended = output.Append(bytes); !appended) return appended;
  return output.Commit();
}

}  // namespace skarnel
