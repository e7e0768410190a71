// The files that the file engine reads in chunks: named files, and streams spooled to an
// unnamed temporary file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/poll.hpp"
#include "file/format.hpp"
#include "platform/files.hpp"
#include "skarnel/streams.hpp"

namespace skarnel::file {

// A file read by position. One longer than 2^31 - 1 bytes fails with overflow when it is
// opened (a stream, as soon as it is that long), and one that shrinks while it is read
// fails its read with "the file changed while it was being read". A short file is read
// whole at the first read.
class FileSource final : public engine::ByteSource {
 public:
  explicit FileSource(const FileInput& input);
  std::int64_t Length() const override { return length_; }
  const platform::FileAttributes& attributes() const { return file_->attributes(); }
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  void RequireUnchanged() const override;

 private:
  std::unique_ptr<platform::ReadableFile> file_;
  std::int64_t offset_ = 0;  // of the stretch read, in the file
  std::int64_t length_ = 0;
  std::vector<std::uint8_t> whole_;
  bool read_whole_ = false;
};

// Opens `input` (and spools a stream whole) under the busy cursor.
std::unique_ptr<FileSource> OpenWithCursor(const engine::Poll& poll, const FileInput& input);

}  // namespace skarnel::file
