#include "engine/stage.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace skarnel::engine {
namespace {

// Work that records its items and can be held inside an item until let go.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> seen;
  int hold_at = -1;  // the item to wait inside
  bool released = false;
  int fail_at = -1;  // the item whose work raises

  void operator()(int& item) {
    std::unique_lock lock(mutex);
    seen.push_back(item);
    changed.notify_all();
    if (item == hold_at) changed.wait(lock, [&] { return released; });
    if (item == fail_at) throw std::runtime_error("item failed");
  }
  void WaitUntilSeen(std::size_t n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return seen.size() >= n; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::vector<int> Seen() {
    std::lock_guard lock(mutex);
    return seen;
  }
};

Stage<int>::Work WorkOf(Recorder& r) {
  return [&r](int& item) { r(item); };
}

// Pushes 0 to 5, with item `fail_at` failing, and raises what WaitFor(wait_for) raises.
struct FailureCase {
  const char* what;
  int fail_at;
  std::size_t wait_for;
  bool raised;
  std::vector<int> seen;  // the items worked on up to the failure and while it was held
};

TEST(Stage, RunsItemsInOrderOnBothFormsAndHoldsAFailureForItsItem) {
  const FailureCase cases[] = {
      {"no failure", -1, 6, false, {0, 1, 2, 3, 4, 5}},
      {"a failure past the items waited for stays held", 3, 3, false, {0, 1, 2, 3}},
      {"a failure among them is raised", 3, 4, true, {0, 1, 2, 3}},
      {"the first item's", 0, 1, true, {0}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    r.fail_at = c.fail_at;
    if (platform::kThreads) {
      Stage<int> stage(2, true, WorkOf(r));
      for (int i = 0; i < 6; ++i) stage.Push(i);
      bool raised = false;
      try {
        stage.WaitFor(c.wait_for);
      } catch (const std::runtime_error&) {
        raised = true;
      }
      EXPECT_EQ(raised, c.raised);
      // Raised once; the items that came to the worker while it was held were dropped.
      try {
        stage.Finish();
        EXPECT_TRUE(raised || c.fail_at < 0);
      } catch (const std::runtime_error&) {
        EXPECT_FALSE(raised);
      }
      EXPECT_EQ(stage.Done(), 6U);
      // Once raised, the items that come after it are worked on again.
      std::vector<int> seen = r.Seen();
      if (raised) seen.resize(c.seen.size());
      EXPECT_EQ(seen, c.seen);
    }

    // Without threads each item's work runs within its Push, which raises the failure.
    Recorder direct;
    direct.fail_at = c.fail_at;
    Stage<int> stage(2, false, WorkOf(direct));
    EXPECT_FALSE(stage.threaded());
    int pushed = 0;
    try {
      for (; pushed < 6; ++pushed) {
        stage.Push(pushed);
        EXPECT_EQ(direct.Seen().size(), static_cast<std::size_t>(pushed + 1));
      }
    } catch (const std::runtime_error&) {
      EXPECT_EQ(pushed, c.fail_at);
    }
    EXPECT_EQ(direct.Seen(), c.seen);
    EXPECT_NO_THROW(stage.Finish());
  }
}

TEST(Stage, PushWaitsWhileTheQueueIsFull) {
  if (!platform::kThreads) GTEST_SKIP() << "a build without threads";
  Recorder r;
  r.hold_at = 0;
  Stage<int> stage(2, true, WorkOf(r));
  stage.Push(0);
  stage.Push(1);
  r.WaitUntilSeen(1);  // 0 in hand, 1 queued: full
  std::atomic<bool> third_in = false;
  std::thread pusher([&] {
    stage.Push(2);
    third_in = true;
  });
  // While the worker is held the third push cannot go in, however long it waits.
  for (int i = 0; i < 100; ++i) std::this_thread::yield();
  EXPECT_FALSE(third_in);
  EXPECT_EQ(stage.Done(), 0U);
  r.Release();
  pusher.join();
  EXPECT_TRUE(third_in);
  stage.Finish();
  EXPECT_EQ(r.Seen(), (std::vector<int>{0, 1, 2}));
}

TEST(Stage, StopLetsTheItemInHandFinishAndDropsTheRest) {
  if (!platform::kThreads) GTEST_SKIP() << "a build without threads";
  Recorder r;
  r.hold_at = 1;
  {
    Stage<int> stage(4, true, WorkOf(r));
    for (int i = 0; i < 4; ++i) stage.Push(i);
    r.WaitUntilSeen(2);  // inside item 1
    std::thread releaser([&] {
      for (int i = 0; i < 100; ++i) std::this_thread::yield();
      r.Release();
    });
    stage.Stop();  // returns once item 1 is over
    releaser.join();
    EXPECT_EQ(r.Seen(), (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(r.Seen(), (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace skarnel::engine
