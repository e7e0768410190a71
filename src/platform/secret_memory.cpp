#include "platform/secret_memory.hpp"

#include <mutex>

#include "platform/secret_pages.hpp"
#include "platform/thread_object.hpp"
#include "platform/wipe.hpp"

namespace skarnel::platform {
namespace {

std::size_t WholePages(std::size_t size) {
  const std::size_t page = PageSize();
  if (size == 0) return page;
  if (size > std::numeric_limits<std::size_t>::max() - page) throw std::bad_alloc();
  return (size + page - 1) / page * page;
}

// Released single pages, wiped, kept for the next block: most secrets fit one page, and an
// object's state comes and goes with every file of a run.
class PageCache {
 public:
  static constexpr std::size_t kMostKept = 256;

  void* Take() {
    std::lock_guard lock(mutex_);
    return kept_ == 0 ? nullptr : pages_[--kept_];
  }
  bool Keep(void* page) {
    std::lock_guard lock(mutex_);
    if (kept_ == kMostKept) return false;
    pages_[kept_++] = page;
    return true;
  }

 private:
  std::mutex mutex_;
  void* pages_[kMostKept];
  std::size_t kept_ = 0;
};

PageCache& Cache() {
  static PageCache* cache = new PageCache;  // kept to the end: blocks may outlive statics
  return *cache;
}

// A few pages of the thread's own in front of the shared ones, so that threads that make
// and drop objects side by side do not wait on each other for them. A thread's pages go to
// the shared ones when it ends; a block released after that takes the shared ones directly.
struct ThreadPages {
  static constexpr std::size_t kMostKept = 8;
  void* pages[kMostKept];
  std::size_t kept = 0;

  ~ThreadPages() {
    while (kept > 0) {
      void* page = pages[--kept];
      if (!Cache().Keep(page)) UnmapSecretPages(page, PageSize());
    }
  }
};

}  // namespace

void* AllocateSecret(std::size_t size) {
  const std::size_t length = WholePages(size);
  if (length == PageSize()) {
    ThreadPages* own = ThisThreads<ThreadPages>();
    if (own && own->kept > 0) return own->pages[--own->kept];
    if (void* page = Cache().Take()) return page;
  }
  return MapSecretPages(length);
}

void ReleaseSecret(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  const std::size_t length = WholePages(size);
  SecureWipe(block, length);
  if (length == PageSize()) {
    ThreadPages* own = ThisThreads<ThreadPages>();
    if (own && own->kept < ThreadPages::kMostKept) {
      own->pages[own->kept++] = block;
      return;
    }
    if (Cache().Keep(block)) return;
  }
  UnmapSecretPages(block, length);
}

}  // namespace skarnel::platform
