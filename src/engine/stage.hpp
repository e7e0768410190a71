// One stage of a pipeline: `work` runs on each item queued with Push, in the order queued, on
// a worker thread of the stage's own, while the caller goes on with the next item. Push waits
// while `capacity` items are queued or in hand, so that a fast caller never runs more than
// that far ahead. Items are numbered from 0 in the order pushed.
//
// A failure of the work is held, with the number of its item, and the items that come to the
// worker while it is held are dropped without work. WaitFor(n) raises the held failure, once,
// when it came from one of the first n items, so that a failure waits for the caller to reach
// its item and goes unseen when the caller never does. Stop (and the destructor) lets the
// item in hand finish and drops the rest.
//
// A stage built without threads (or in a build without them) runs the work within Push, on
// the caller's thread, with the same items in the same order; a failure is raised by that
// Push, as the work would raise it without a stage.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/threads.hpp"

namespace skarnel::engine {

namespace detail {
// Starts a thread that runs `run(stage)`. Out of line, so that the thread's own types stay out
// of the shared library's exports.
std::thread StartWorker(void (*run)(void* stage), void* stage);
}  // namespace detail

template <class Item>
class Stage {
 public:
  using Work = std::function<void(Item& item)>;

  Stage(std::size_t capacity, bool threaded, Work work)
      : work_(std::move(work)), capacity_(capacity), threaded_(threaded && platform::kThreads) {
    if (threaded_) {
      worker_ = detail::StartWorker([](void* stage) { static_cast<Stage*>(stage)->Run(); }, this);
    }
  }
  ~Stage() { Stop(); }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  bool threaded() const { return threaded_; }

  void Push(Item item) {
    if (!threaded()) {
      ++pushed_;
      ++done_;
      return work_(item);
    }
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return pushed_ - done_ < capacity_; });
      queue_.push_back(std::move(item));
      ++pushed_;
    }
    changed_.notify_all();
  }

  // The number of items whose work is over (or that were dropped).
  std::size_t Done() {
    std::lock_guard lock(mutex_);
    return done_;
  }

  // Waits until the work on items 0 to n - 1 is over; raises the held failure of one of them.
  void WaitFor(std::size_t n) {
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return done_ >= n || stopped_; });
      if (failure_ && failed_at_ < n) failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
  }

  // Waits until every item pushed is over; raises the held failure.
  void Finish() { WaitFor(pushed_); }

  void Stop() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

 private:
  // The worker's part: runs the work on `item` unless it is dropped, and counts it done.
  void Complete(Item& item, bool dropped) {
    std::exception_ptr failure;
    if (!dropped) {
      try {
        work_(item);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (failure) {
        failure_ = failure;
        failed_at_ = done_;
      }
      ++done_;
    }
    changed_.notify_all();
  }

  // The worker thread.
  void Run() {
    for (;;) {
      Item item;
      bool dropped = false;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
        if (stopped_) return;
        item = std::move(queue_.front());
        queue_.pop_front();
        dropped = failure_ != nullptr;
      }
      Complete(item, dropped);
    }
  }

  const Work work_;
  const std::size_t capacity_;
  const bool threaded_;
  std::size_t pushed_ = 0;  // the caller's
  // Shared with the worker, under the mutex.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  std::size_t done_ = 0;
  std::size_t failed_at_ = 0;
  std::exception_ptr failure_;
  bool stopped_ = false;
  std::thread worker_;
};

}  // namespace skarnel::engine
