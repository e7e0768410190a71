// A source's bytes front to back, a pass at a time, one chunk in hand (none for bytes that
// are in memory already). On a source of more than one chunk a thread reads the next chunk
// while the caller works on this one; a failed read ahead is raised when the caller comes to
// that chunk, and goes unseen when it never does. A chunk read again must hold the bytes of
// its first reading: the reader keeps a digest of each, and one that differs fails its read
// with "the file changed while it was being read".
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/bytes.hpp"
#include "engine/stage.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

class ChunkedReader final : public engine::ByteSource {
 public:
  explicit ChunkedReader(engine::ByteSource& source);
  ChunkedReader(const ChunkedReader&) = delete;
  ChunkedReader& operator=(const ChunkedReader&) = delete;

  std::int64_t Length() const override { return length_; }
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  void Read(std::int64_t first, std::int64_t n, const engine::ByteSink& sink) override;
  void RequireUnchanged() const override { source_.RequireUnchanged(); }
  const std::uint8_t* Data() const override { return source_.Data(); }

 private:
  Long EndOf(Long begin) const;
  void Load(Long first);
  // Reads the chunk that starts at `begin` into `into` and checks it against its first
  // reading.
  void ReadChunk(Long begin, std::uint8_t* into);

  engine::ByteSource& source_;
  std::int64_t length_;
  std::vector<std::uint8_t> chunk_;  // the caller's
  Long begin_ = 0;
  Long end_ = 0;
  // The digest of each chunk's first reading, on a source of several chunks. The read
  // ahead's while one is on its way, the caller's otherwise.
  std::vector<std::optional<std::uint64_t>> digests_;
  // The read ahead: the chunk at ahead_at_ into spare_, which is its own while on its way.
  std::vector<std::uint8_t> spare_;
  Long ahead_at_ = 0;
  bool ahead_ = false;  // on its way, or read
  engine::Stage<Long> reader_;
};

}  // namespace skarnel::file
