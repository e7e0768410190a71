// Bytes as the engines move them: a source, whose length is known before its first byte and
// whose bytes are read by position, and a sink, which takes bytes in order a piece at a time.
// The coder reads its input from a source and every stage hands its output to a sink; the
// files, the buffers in memory and the stages in between are sources and sinks of this one
// kind.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace skarnel::engine {

// Takes the next bytes; the piece need not stay in place after the call. A sink runs on the
// thread that hands it the bytes: a stage calls the sink of its output on its worker thread,
// and whatever takes a sink into a stage says so.
using ByteSink = std::function<void(std::span<const std::uint8_t> piece)>;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Length() const = 0;
  // Fills `out` from `offset` on; the bytes lie within Length. Raises the read's failure.
  virtual void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // Hands `sink` the bytes `first` to `first + n - 1`, in one piece or several, in order:
  // the bytes in memory where they lie, the others read into a buffer of the call's own.
  // Raises subscript out of range past the bytes in memory, and the read's failure.
  virtual void Read(std::int64_t first, std::int64_t n, const ByteSink& sink);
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

}  // namespace skarnel::engine
