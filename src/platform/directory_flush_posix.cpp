#include "platform/directory_flush.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace skarnel::platform {
namespace {

// How long flushing a directory has taken of late, as an average that follows the last
// dozen or so; below kQuickFlushNs each caller flushes on its own.
std::atomic<std::int64_t> recent_flush_ns{0};
constexpr std::int64_t kQuickFlushNs = 50'000;

// A folder opened only to find names in it cannot be flushed, and is not.
void FlushDirectory(int dir) {
  const auto start = std::chrono::steady_clock::now();
  ::fsync(dir);
  const std::int64_t took =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  // Several threads may update at once; losing one of their updates does no harm.
  const std::int64_t before = recent_flush_ns.load(std::memory_order_relaxed);
  recent_flush_ns.store(before + (took - before) / 8, std::memory_order_relaxed);
}

}  // namespace

// Where flushes are slow (a disk), threads committing into one directory share them: a
// caller needs a flush that starts after its rename, so it waits for the next one when a
// flush is already running, and whoever finds none running starts it on behalf of everyone
// waiting. Where they take microseconds (memory, a fast disk), waiting costs more than the
// flush, and each caller makes its own.
void SyncDirectory(int dir) {
  if (recent_flush_ns.load(std::memory_order_relaxed) < kQuickFlushNs) return FlushDirectory(dir);
  struct Flushes {
    std::uint64_t started = 0;
    std::uint64_t done = 0;
    bool running = false;
    int callers = 0;
  };
  static std::mutex mutex;
  static std::condition_variable finished;
  static std::map<std::pair<dev_t, ino_t>, Flushes> directories;

  struct stat st;
  if (::fstat(dir, &st) != 0) return;
  std::unique_lock lock(mutex);
  auto entry = directories.try_emplace(std::pair(st.st_dev, st.st_ino)).first;
  Flushes& flushes = entry->second;
  ++flushes.callers;
  const std::uint64_t needed = flushes.started + 1;
  while (flushes.done < needed) {
    if (flushes.running) {
      finished.wait(lock);
      continue;
    }
    flushes.running = true;
    const std::uint64_t number = ++flushes.started;
    lock.unlock();
    FlushDirectory(dir);
    lock.lock();
    flushes.done = number;
    flushes.running = false;
    finished.notify_all();
  }
  if (--flushes.callers == 0) directories.erase(entry);
}

}  // namespace skarnel::platform
