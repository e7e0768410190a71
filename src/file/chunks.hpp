// The unit in which the file engine reads, ciphers and hands on a file's bytes: small enough
// to stay in the cache, large enough to keep the calls few; the header of any HE3 block lies
// within the first one.
#pragma once

#include <cstddef>

namespace skarnel::file {

inline constexpr std::size_t kChunk = std::size_t{1} << 20;
// At most this many chunks are on their way from the cipher to the decoder.
inline constexpr std::size_t kChunksInFlight = 4;

}  // namespace skarnel::file
