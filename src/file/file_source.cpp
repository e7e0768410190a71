#include "file/file_source.hpp"

#include <limits>

#include "platform/errors.hpp"

namespace skarnel::file {
namespace {

constexpr std::int64_t kLongestFile = std::numeric_limits<std::int32_t>::max();

}  // namespace

FileSource::FileSource(const FileInput& input) {
  file_ = input.stream ? platform::ReadableFile::Spool(input.stream, kLongestFile)
                       : std::make_unique<platform::ReadableFile>(input.path);
  if (file_->length() > kLongestFile) platform::RaiseOverflow();
}

void FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (file_->ReadAt(offset, out.data(), out.size()) < out.size()) {
    platform::Raise(error_number::kDeviceIo, u"Device I/O error");
  }
}

std::unique_ptr<FileSource> OpenWithCursor(const component::Poll& poll, const FileInput& input) {
  poll.ShowBusyCursor();
  auto source = std::make_unique<FileSource>(input);
  poll.RestoreCursor();
  return source;
}

}  // namespace skarnel::file
