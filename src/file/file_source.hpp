// Named files read in chunks by the file engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "component/object_state.hpp"
#include "file/format.hpp"
#include "platform/files.hpp"

namespace skarnel::file {

// A file read by position. A file longer than 2^31 - 1 bytes fails with overflow when it is
// opened, and one that shrinks while it is read fails its read.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& name);
  std::int64_t Length() const override { return file_.length(); }
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;

 private:
  platform::ReadableFile file_;
};

// Opens `name` under the busy cursor.
std::unique_ptr<FileSource> OpenWithCursor(detail::ObjectState& obj,
                                           const std::filesystem::path& name);

}  // namespace skarnel::file
