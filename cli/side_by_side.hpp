// Work shared out over threads.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace skarnel::cli {

// Runs `work` on `threads` threads at once, the calling thread being one of them, and
// returns when all have returned.
template <class Work>
void SideBySide(std::size_t threads, Work&& work) {
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back([&work] { work(); });
  work();
  for (auto& thread : pool) thread.join();
}

}  // namespace skarnel::cli
