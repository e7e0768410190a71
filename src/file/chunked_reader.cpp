#include "file/chunked_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "file/chunks.hpp"
#include "platform/errors.hpp"

namespace skarnel::file {
namespace {

// A digest that tells a chunk's second reading from its first: four lanes of
// multiply-rotate steps over its 8-byte words in order, so that bytes moved to other places
// change it too. A few times faster than the chunk's read from the page cache.
std::uint64_t Digest(const std::uint8_t* bytes, std::size_t n) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15;
  constexpr std::uint64_t kOther = 0xD6E8FEB86659FD93;
  std::array<std::uint64_t, 4> lanes{1, 2, 3, 4};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (std::size_t l = 0; l < 4; ++l) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + 8 * l, sizeof word);
      lanes[l] = std::rotl((lanes[l] ^ word) * kOdd, 29);
    }
  }
  std::uint64_t h = n;
  for (std::uint64_t lane : lanes) h = std::rotl((h ^ lane) * kOther, 31);
  for (; i < n; ++i) h = (h ^ bytes[i]) * kOdd;
  return h ^ (h >> 32);
}

}  // namespace

ChunkedReader::ChunkedReader(engine::ByteSource& source)
    : source_(source),
      length_(source.Length()),
      reader_(1, !source.Data() && StagedOnThreads(length_),
              [this](Long& at) { ReadChunk(at, spare_.data()); }) {
  if (source_.Data() || length_ <= std::int64_t{kChunk}) return;
  digests_.resize(static_cast<std::size_t>((length_ + kChunk - 1) / kChunk));
  if (reader_.threaded()) spare_.resize(kChunk);
}

void ChunkedReader::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  auto at = out.begin();
  Read(offset, static_cast<std::int64_t>(out.size()), [&](std::span<const std::uint8_t> piece) {
    at = std::copy(piece.begin(), piece.end(), at);
  });
}

void ChunkedReader::Read(std::int64_t first, std::int64_t n, const engine::ByteSink& sink) {
  if (source_.Data()) return source_.Read(first, n, sink);
  while (n > 0) {
    if (first < begin_ || first >= end_) Load(static_cast<Long>(first));
    const std::int64_t m = std::min<std::int64_t>(n, end_ - first);
    sink({chunk_.data() + (first - begin_), static_cast<std::size_t>(m)});
    first += m;
    n -= m;
  }
}

Long ChunkedReader::EndOf(Long begin) const {
  return static_cast<Long>(std::min<std::int64_t>(length_, begin + std::int64_t{kChunk}));
}

void ChunkedReader::ReadChunk(Long begin, std::uint8_t* into) {
  const auto size = static_cast<std::size_t>(EndOf(begin) - begin);
  source_.ReadAt(begin, {into, size});
  if (digests_.empty()) return;
  const std::uint64_t digest = Digest(into, size);
  std::optional<std::uint64_t>& first = digests_[static_cast<std::size_t>(begin / kChunk)];
  if (first && *first != digest) platform::RaiseSourceChanged();
  first = digest;
}

void ChunkedReader::Load(Long first) {
  if (chunk_.empty()) chunk_.resize(std::min<std::size_t>(kChunk, length_));
  // Chunks start at whole multiples of kChunk, so that a chunk read again is the same one.
  begin_ = first - first % static_cast<Long>(kChunk);
  end_ = EndOf(begin_);
  if (!reader_.threaded()) return ReadChunk(begin_, chunk_.data());
  const bool hit = ahead_ && ahead_at_ == begin_;
  if (std::exchange(ahead_, false)) {
    try {
      reader_.Finish();
    } catch (...) {
      if (hit) throw;  // a failed read of another chunk goes unseen
    }
  }
  if (hit) {
    chunk_.swap(spare_);
  } else {
    ReadChunk(begin_, chunk_.data());
  }
  if (end_ < length_) {
    ahead_at_ = end_;
    ahead_ = true;
    reader_.Push(ahead_at_);
  }
}

}  // namespace skarnel::file
