// Work shared out over threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace skarnel::cli {

// Runs `work` on `threads` threads at once, the calling thread being one of them, and
// returns when all have returned. `work` must not throw.
template <class Work>
void SideBySide(std::size_t threads, Work&& work) {
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back([&work] { work(); });
  work();
  for (auto& thread : pool) thread.join();
}

// How many threads, up to `parallel`, to spread `items` over when each takes a few
// microseconds (a look at a file): a thread pays for itself over a few dozen.
inline std::size_t ThreadsForQuickItems(std::size_t items, std::size_t parallel) {
  constexpr std::size_t kItemsForAThread = 32;
  return std::clamp<std::size_t>(items / kItemsForAThread, 1, std::max<std::size_t>(parallel, 1));
}

}  // namespace skarnel::cli
