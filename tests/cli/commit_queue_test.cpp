// The commit queue: slow steps go to its threads, quick ones come to run on the caller's,
// and every step added runs before the queue is gone.
#include "files/commit_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace skarnel::cli {
namespace {

struct Ran {
  std::mutex mutex;
  std::size_t steps = 0;
  std::size_t on_caller = 0;
  std::set<std::thread::id> threads;
};

void Step(Ran& ran, std::thread::id caller, std::chrono::microseconds takes) {
  std::this_thread::sleep_for(takes);
  std::lock_guard lock(ran.mutex);
  ++ran.steps;
  ran.on_caller += std::this_thread::get_id() == caller;
  ran.threads.insert(std::this_thread::get_id());
}

TEST(CommitQueue, SlowStepsRunOnItsThreadsSideBySide) {
  Ran ran;
  const auto caller = std::this_thread::get_id();
  {
    CommitQueue queue(3);
    for (int i = 0; i < 12; ++i) {
      queue.Add([&] { Step(ran, caller, std::chrono::milliseconds(2)); });
    }
  }
  EXPECT_EQ(ran.steps, 12u);
  EXPECT_LE(ran.on_caller, 1u);  // the first, before the queue knows steps are slow
  EXPECT_GE(ran.threads.size() - ran.on_caller, 2u);
  EXPECT_LE(ran.threads.size() - ran.on_caller, 3u);
}

TEST(CommitQueue, QuickStepsComeToRunOnTheCallersThread) {
  Ran ran;
  const auto caller = std::this_thread::get_id();
  {
    CommitQueue queue(4);
    for (int i = 0; i < 1000; ++i) {
      queue.Add([&] { Step(ran, caller, std::chrono::microseconds(0)); });
    }
  }
  EXPECT_EQ(ran.steps, 1000u);
  EXPECT_GT(ran.on_caller, 0u);
}

}  // namespace
}  // namespace skarnel::cli
