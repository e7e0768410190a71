/*
 * Serves positioned reads from one stretch of a file or spooled stream, with offsets counted from
 * the stretch's start. The constructor fixes the stretch; ReadAt answers from memory once a short
 * stretch is loaded, and otherwise from the file. A read that comes up short raises at once, while
 * RequireUnchanged asks the file about changes.
 */
#include "file/file_source.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/errors.hpp"

namespace skarnel::file {
namespace {

constexpr std::int64_t kLongestFile = std::numeric_limits<std::int32_t>::max();
// A file this short is read whole at its first read, and from memory after that.
constexpr std::int64_t kReadWhole = std::int64_t{64} << 10;

}  // namespace

FileSource::FileSource(const FileInput& input) {
  file_ = input.stream ? platform::ReadableFile::Spool(input.stream, kLongestFile)
                       : std::make_unique<platform::ReadableFile>(input.path);
  const std::int64_t whole = file_->length();
  offset_ = std::clamp<std::int64_t>(input.offset, 0, whole);
  // In a file of 100 bytes, offset 40 with length -1 or 80 gives 60: a negative length means up to
  // the end.
  length_ = input.length < 0 ? whole - offset_ : std::min(input.length, whole - offset_);
  if (length_ > kLongestFile) platform::RaiseOverflow();
}

void FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  const std::int64_t length = length_;
  if (!read_whole_ && length <= kReadWhole) {
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(length));
    // Trimmed to what was really read, so a read past a shrunken file's end fails the range test
    // below and goes to the file.
    whole.resize(file_->ReadAt(offset_, whole.data(), whole.size()));
    whole_ = std::move(whole);
    read_whole_ = true;
  }
  const auto held = static_cast<std::int64_t>(whole_.size());
  // Subtracting, once offset <= held is known, avoids an overflow in offset + size.
  if (offset >= 0 && offset <= held && static_cast<std::int64_t>(out.size()) <= held - offset) {
    std::copy_n(whole_.begin() + offset, out.size(), out.begin());
    return;
  }
  if (file_->ReadAt(offset_ + offset, out.data(), out.size()) < out.size()) {
    platform::RaiseSourceChanged();
  }
}

void FileSource::RequireUnchanged() const {
  if (!file_->Unchanged()) platform::RaiseSourceChanged();
}

std::unique_ptr<FileSource> OpenWithCursor(const engine::Poll& poll, const FileInput& input) {
  poll.ShowBusyCursor();
  auto source = std::make_unique<FileSource>(input);
  poll.RestoreCursor();
  return source;
}

}  // namespace skarnel::file
