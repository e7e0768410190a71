#include "compress/he3_buffer.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace skarnel::compress {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeBufferSize = 4 * kHugePage;

// Asks for huge pages on the whole 2 MiB pages inside [p, p + size). Only advice: when
// the system declines, the buffer works the same with small pages.
void AdviseHugePages([[maybe_unused]] std::uint8_t* p, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

std::vector<std::uint8_t> NewBuffer(std::size_t size) {
  std::vector<std::uint8_t> buffer;
  buffer.reserve(size);
  if (size >= kHugeBufferSize) AdviseHugePages(buffer.data(), size);
  buffer.resize(size);
  return buffer;
}

}  // namespace skarnel::compress
