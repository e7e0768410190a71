// The unit in which the file engine reads, ciphers and hands on a file's bytes: small enough
// to stay in the cache, large enough to keep the calls few; the header of any HE3 block lies
// within the first one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/threads.hpp"

namespace skarnel::file {

inline constexpr std::size_t kChunk = std::size_t{1} << 20;
// At most this many chunks are on their way from the cipher to the decoder.
inline constexpr std::size_t kChunksInFlight = 4;

// Whether a stage over `length` bytes runs on threads of its own: only past one chunk, and
// only in a build with threads.
inline constexpr bool StagedOnThreads(std::int64_t length) {
  return platform::kThreads && length > static_cast<std::int64_t>(kChunk);
}

}  // namespace skarnel::file
