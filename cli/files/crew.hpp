// Threads kept for the whole of a file command, so that its side-by-side steps (examining the
// inputs, classifying them, the jobs) start no threads of their own: starting one can cost a
// tenth of a millisecond and more. The first crew thread starts the others, so the caller goes
// on at once; a step takes the crew threads that are ready when it begins or while it runs.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace skarnel::cli {

class Crew {
 public:
  // A crew for steps of up to `threads` threads, the caller being one of them.
  explicit Crew(std::size_t threads);
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // The most threads a step can have.
  std::size_t size() const { return threads_.size() + 1; }

  // Runs `work` on the calling thread and on up to `threads` - 1 crew threads at once, and
  // returns when every thread that took part has returned. `work` shares out its items
  // itself, so that it does right on any number of threads; it must not throw.
  void Run(std::size_t threads, const std::function<void()>& work);

 private:
  void StartOthers();
  void Serve();

  std::vector<std::thread> threads_;  // [0] starts the others
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* work_ = nullptr;
  std::uint64_t step_ = 0;
  std::size_t seats_ = 0;  // crew threads that may still join the step
  std::size_t busy_ = 0;   // crew threads in the step
  bool closing_ = false;
};

// How many threads, up to `parallel`, to spread `items` over when each takes a few
// microseconds (a look at a file): a thread pays for itself over a few dozen.
inline std::size_t ThreadsForQuickItems(std::size_t items, std::size_t parallel) {
  constexpr std::size_t kItemsForAThread = 32;
  return std::clamp<std::size_t>(items / kItemsForAThread, 1, std::max<std::size_t>(parallel, 1));
}

}  // namespace skarnel::cli
