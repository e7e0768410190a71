#include "file/file_source.hpp"

#include <limits>

#include "platform/errors.hpp"

namespace skarnel::file {

FileSource::FileSource(const std::filesystem::path& name) : file_(name) {
  if (file_.length() > std::numeric_limits<std::int32_t>::max()) platform::RaiseOverflow();
}

void FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (file_.ReadAt(offset, out.data(), out.size()) < out.size()) {
    platform::Raise(error_number::kDeviceIo, u"Device I/O error");
  }
}

std::unique_ptr<FileSource> OpenWithCursor(detail::ObjectState& obj,
                                           const std::filesystem::path& name) {
  auto poll = obj.poll();
  poll.ShowBusyCursor();
  auto source = std::make_unique<FileSource>(name);
  poll.RestoreCursor();
  return source;
}

}  // namespace skarnel::file
