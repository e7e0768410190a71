// The last step of the file jobs, off their threads: each finished output is flushed to disk
// and put in place on a thread of its own, so a job's thread goes on with its next file
// while the disk catches up. At most `threads` steps wait at a time; Add blocks beyond that.
#pragma once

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

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a step waits
  std::condition_variable room_;   // fewer than `capacity_` steps wait
  std::deque<std::function<void()>> steps_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace skarnel::cli
