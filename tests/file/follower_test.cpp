// On a block of several stretches the decoder and the content sink trail the cipher on a
// worker thread. A worker held inside a stretch must neither lose nor merge the stretches
// queued behind it, and an abort at a cipher poll must stop it before the call returns.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "file/file_ops.hpp"
#include "file_support.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

// Collects the content and holds its first call open until the host releases it. The last
// call, with the whole content, comes from the host's thread after the worker is done.
class GatedSink final : public ContentSink {
 public:
  void Start(const String&) override {}

  void Progress(std::span<const std::uint8_t> content) override {
    std::unique_lock lock(mutex_);
    if (calls_ == 0 && std::this_thread::get_id() == host_thread_) {
      on_host_thread_ = true;  // waiting here would never end
    } else if (calls_ == 0) {
      entered_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
    }
    ++calls_;
    content_.assign(content.begin(), content.end());
  }

  // Called from a host hook: waits until the first call is inside, then lets it go.
  void ReleaseOnceEntered() {
    std::unique_lock lock(mutex_);
    if (!on_host_thread_) changed_.wait(lock, [&] { return entered_; });
    released_ = true;
    changed_.notify_all();
  }

  int calls() const { return calls_; }
  bool on_host_thread() const { return on_host_thread_; }
  const Bytes& content() const { return content_; }

 private:
  const std::thread::id host_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
  bool on_host_thread_ = false;
  int calls_ = 0;
  Bytes content_;
};

TEST(Follower, HeldWorkerKeepsEveryStretchAndStopsAtAnAbort) {
  // Stored as it is: a block of 3 MiB and a few bytes, handed on in three stretches, with 630
  // cipher polls.
  const Bytes content = RandomBytes(std::size_t{3} << 20);
  detail::ObjectState sealer;
  Bytes file = content;
  ASSERT_EQ(EncryptContent(sealer, file, u"bin", kKey, kPcc), 0);

  struct Case {
    const char* what;
    int release_at_yield;
    bool abort;
    Opened opened;
    int calls;
  };
  const Case cases[] = {
      // The second stretch is queued when the first is let go, the third comes after: three
      // worker calls, then the whole content.
      {"held behind the cipher", 500, false, Opened::kContent, 4},
      // Only the first stretch was handed on: the call returns with the worker joined and
      // nothing further fed to the sink.
      {"abort at a cipher poll", 300, true, Opened::kAborted, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GatedSink sink;
    detail::ObjectState obj;
    int yields = 0;
    obj.hooks.yield = [&] {
      if (++yields != c.release_at_yield) return;
      if (c.abort) obj.AbortKesmoRun = kTrue;
      sink.ReleaseOnceEntered();
    };
    Bytes data = file;
    String extension;
    EXPECT_EQ(OpenContent(obj, data, extension, kKey, kPcc, &sink), c.opened);
    EXPECT_FALSE(sink.on_host_thread());
    EXPECT_EQ(sink.calls(), c.calls);
    if (c.opened == Opened::kContent) {
      EXPECT_EQ(sink.content(), content);
      EXPECT_EQ(extension, u"bin");
    }
  }
}

}  // namespace
}  // namespace skarnel::file
