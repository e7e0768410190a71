/*
 * Worker threads take waiting steps in order of arrival and run them outside the lock, so a slow
 * step holds up neither Add nor the other workers.
 */
#include "commit_queue.hpp"

#include <utility>

namespace skarnel::cli {

// `threads` must be at least 1: with 0, Add would wait forever.
CommitQueue::CommitQueue(std::size_t threads) : capacity_(threads) {
  for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void CommitQueue::Add(std::function<void()> step) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return steps_.size() < capacity_; });
  steps_.push_back(std::move(step));
  lock.unlock();
  ready_.notify_one();
}

void CommitQueue::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closing_ || !steps_.empty(); });
    // The wait is over, so empty means closing; steps still queued run first.
    if (steps_.empty()) return;
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    lock.unlock();
    room_.notify_one();
    step();
  }
}

}  // namespace skarnel::cli
