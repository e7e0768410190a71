// Output buffers of the HE3 codec, allocated once at their final size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skarnel::compress {

// A zeroed buffer of `size` bytes. Large buffers are backed by huge pages where the system
// offers them, so that their first touch costs one page fault per 2 MiB, not per 4 KiB.
std::vector<std::uint8_t> NewBuffer(std::size_t size);

}  // namespace skarnel::compress
