// The crew: a step's work runs on the caller and on crew threads, never on more threads than
// asked for, and a step is over, on every thread, before the next one begins.
#include "files/crew.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace skarnel::cli {
namespace {

struct Step {
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;

  void Work(int items) {
    {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    while (next.fetch_add(1) < items) done.fetch_add(1);
  }
};

TEST(Crew, StepsShareTheirItemsAndEndBeforeTheNextBegins) {
  Crew crew(4);
  EXPECT_EQ(crew.size(), 4u);
  std::set<std::thread::id> all;
  for (int s = 0; s < 200; ++s) {
    Step step;
    const std::size_t threads = 1 + s % 4;
    crew.Run(threads, [&] { step.Work(5000); });
    ASSERT_EQ(step.done.load(), 5000) << "step " << s;
    ASSERT_LE(step.threads.size(), threads) << "step " << s;
    ASSERT_TRUE(step.threads.count(std::this_thread::get_id())) << "step " << s;
    all.insert(step.threads.begin(), step.threads.end());
  }
  EXPECT_LE(all.size(), 4u);
}

TEST(Crew, ACrewOfOneRunsOnTheCaller) {
  Crew crew(1);
  Step step;
  crew.Run(8, [&] { step.Work(100); });
  EXPECT_EQ(step.done.load(), 100);
  EXPECT_EQ(step.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
}  // namespace skarnel::cli
