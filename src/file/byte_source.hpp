// A file's bytes as the engine reads them: their length, known before the first byte, and
// the bytes by position.
#pragma once

#include <cstdint>
#include <span>

namespace skarnel::file {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Length() const = 0;
  // Fills `out` from `offset` on; the bytes lie within Length. Raises the read's failure.
  virtual void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // Raises "the file changed while it was being read" when the bytes may have changed since
  // they were opened: a file's length or change time moved. Bytes in memory stay.
  virtual void RequireUnchanged() const {}
  // All the bytes, when they are held in memory.
  virtual const std::uint8_t* Data() const { return nullptr; }
};

// Bytes held in memory.
class BufferSource final : public ByteSource {
 public:
  explicit BufferSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int64_t Length() const override { return static_cast<std::int64_t>(bytes_.size()); }
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  const std::uint8_t* Data() const override { return bytes_.data(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace skarnel::file
