#include "platform/secret_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/wipe.hpp"

namespace skarnel::platform {
namespace {

std::size_t WholePages(std::size_t size) {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (size == 0) return page;
  if (size > std::numeric_limits<std::size_t>::max() - page) throw std::bad_alloc();
  return (size + page - 1) / page * page;
}

}  // namespace

void* AllocateSecret(std::size_t size) {
  const std::size_t length = WholePages(size);
  void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  ::madvise(block, length, MADV_DONTDUMP);
  ::mlock(block, length);  // beyond the lock limit the block is only kept out of dumps
  return block;
}

void ReleaseSecret(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  const std::size_t length = WholePages(size);
  SecureWipe(block, length);
  ::munlock(block, length);
  ::munmap(block, length);
}

}  // namespace skarnel::platform
