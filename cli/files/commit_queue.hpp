// The last step of the file jobs, off their threads: each finished output is flushed to disk
// and put in place on a thread of its own, so a job's thread goes on with its next file
// while the disk catches up. Up to `threads` threads start as steps wait for one; at most
// `threads` steps wait at a time, and Add blocks beyond that.
// Where the steps have been quick of late (memory, a fast disk), handing one over costs
// about as much as the step itself: the caller then takes it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace skarnel::cli {

class CommitQueue {
 public:
  explicit CommitQueue(std::size_t threads);
  // Runs every step added, then joins the threads.
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  void Add(std::function<void()> step);

 private:
  void Work();
  // Runs the step and keeps track of how long steps take.
  void Run(const std::function<void()>& step);

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a step waits
  std::condition_variable room_;   // fewer than `capacity_` steps wait
  std::deque<std::function<void()>> steps_;
  std::size_t idle_ = 0;  // threads waiting for a step
  bool closing_ = false;
  // How long steps have taken of late, as an average that follows the last dozen or so;
  // the first step runs on the caller's thread and tells what the next ones cost.
  std::atomic<std::chrono::steady_clock::rep> recent_;
  std::vector<std::thread> threads_;
};

}  // namespace skarnel::cli
