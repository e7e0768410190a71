#include "files/commit_queue.hpp"

#include <utility>

namespace skarnel::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A step quicker than this is not worth waking a thread for.
constexpr Clock::duration kQuickStep = std::chrono::microseconds(100);

}  // namespace

CommitQueue::CommitQueue(std::size_t threads) : capacity_(threads), recent_(0) {}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void CommitQueue::Add(std::function<void()> step) {
  if (Clock::duration(recent_.load(std::memory_order_relaxed)) < kQuickStep) return Run(step);
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return steps_.size() < capacity_; });
  steps_.push_back(std::move(step));
  if (idle_ < steps_.size() && threads_.size() < capacity_) {
    threads_.emplace_back([this] { Work(); });
  }
  lock.unlock();
  ready_.notify_one();
}

void CommitQueue::Run(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  const auto took = (Clock::now() - start).count();
  // Several threads may update at once; losing one of their updates does no harm.
  const auto before = recent_.load(std::memory_order_relaxed);
  recent_.store(before + (took - before) / 8, std::memory_order_relaxed);
}

void CommitQueue::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    ++idle_;
    ready_.wait(lock, [&] { return closing_ || !steps_.empty(); });
    --idle_;
    if (steps_.empty()) return;
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    lock.unlock();
    room_.notify_one();
    Run(step);
  }
}

}  // namespace skarnel::cli
