/*
 * Serves reads by position, lending the sink the memory itself when Data gives a pointer and
 * otherwise filling a temporary vector through ReadAt.
 */
#include "engine/bytes.hpp"

#include <algorithm>
#include <vector>

#include "platform/errors.hpp"

namespace skarnel::engine {

void ByteSource::Read(std::int64_t first, std::int64_t n, const ByteSink& sink) {
  if (const std::uint8_t* all = Data()) {
    // Subtracting from the length avoids the overflow that first + n could run into.
    if (first < 0 || n > Length() - first) platform::RaiseSubscriptOutOfRange();
    return sink({all + first, static_cast<std::size_t>(n)});
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  ReadAt(first, bytes);
  sink(bytes);
}

void BufferSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0 || offset + static_cast<std::int64_t>(out.size()) > Length()) {
    platform::RaiseSubscriptOutOfRange();
  }
  std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
}

}  // namespace skarnel::engine
