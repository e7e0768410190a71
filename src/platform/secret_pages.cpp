#include "platform/secret_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace skarnel::platform {

std::size_t PageSize() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

void* MapSecretPages(std::size_t length) {
  void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  ::madvise(block, length, MADV_DONTDUMP);
  ::mlock(block, length);  // beyond the lock limit the block is only kept out of dumps
  return block;
}

void UnmapSecretPages(void* block, std::size_t length) noexcept {
  ::munlock(block, length);
  ::munmap(block, length);
}

}  // namespace skarnel::platform
