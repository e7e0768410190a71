/*
 * Copies a stretch of in-memory bytes by position, after refusing one that starts below 0 or ends
 * past Length.
 */
#include "file/byte_source.hpp"

#include <algorithm>

#include "platform/errors.hpp"

namespace skarnel::file {

void BufferSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0 || offset + static_cast<std::int64_t>(out.size()) > Length()) {
    platform::RaiseSubscriptOutOfRange();
  }
  std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
}

}  // namespace skarnel::file
