// On a block of several chunks the decoder and the content sink trail the cipher on a
// worker thread. A worker held inside a chunk must neither lose nor merge the chunks queued
// behind it, and an abort at a cipher poll must stop it before the call returns.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "component/file_entry.hpp"
#include "file/file_ops.hpp"
#include "file_support.hpp"
#include "platform/threads.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

// Collects the content and holds its first call open until the host releases it.
class GatedSink {
 public:
  void Write(std::span<const std::uint8_t> piece) {
    std::unique_lock lock(mutex_);
    if (calls_ == 0 && std::this_thread::get_id() == host_thread_) {
      on_host_thread_ = true;  // waiting here would never end
    } else if (calls_ == 0) {
      entered_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
    }
    ++calls_;
    content_.insert(content_.end(), piece.begin(), piece.end());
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
  // Codes of eight bits: a block of 3 MiB and under a kilobyte, handed on in four chunks,
  // with 630 cipher polls.
  const Bytes content = RandomBytes(std::size_t{3} << 20);
  detail::ObjectState sealer;
  Bytes file = content;
  ASSERT_EQ(component::EncryptContent(sealer, file, u"bin", kKey, kPcc), 0);

  struct Case {
    const char* what;
    int release_at_yield;
    bool abort;
    Opened opened;
    int calls;
  };
  const Case cases[] = {
      // The second chunk is queued when the first is let go, the others come after: the
      // decoder's window of 1 MiB turns the four chunks into six pieces.
      {"held behind the cipher", 500, false, Opened::kContent, 6},
      // Only the first chunk was handed on: the call returns with the worker joined and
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
    engine::BufferSource source(file);
    String extension;
    auto run = obj.context();
    EXPECT_EQ(OpenContent(run, source, extension, kKey, kPcc,
                          [&](std::span<const std::uint8_t> piece) { sink.Write(piece); }),
              c.opened);
    // A build without threads runs the decoder, and so the sink, on the caller's thread.
    EXPECT_EQ(sink.on_host_thread(), !platform::kThreads);
    EXPECT_EQ(sink.calls(), c.calls);
    if (c.opened == Opened::kContent) {
      EXPECT_EQ(sink.content(), content);
      EXPECT_EQ(extension, u"bin");
    }
  }
}

// The output is made ready with the stored extension before the first byte, and a sink that
// takes no more fails the decryption at the cipher's next poll step, wherever the decoder is.
TEST(Follower, ARefusingSinkFailsAtTheNextCipherPoll) {
  const Bytes content = RandomBytes(std::size_t{3} << 20);
  detail::ObjectState sealer;
  Bytes file = content;
  ASSERT_EQ(component::EncryptContent(sealer, file, u"bin", kKey, kPcc), 0);
  for (int refuse_at : {1, 300}) {
    SCOPED_TRACE(refuse_at);
    detail::ObjectState obj;
    int yields = 0;
    bool refusing = false;
    obj.hooks.yield = [&] { refusing = ++yields >= refuse_at; };
    String started;
    bool written_before_start = false;
    engine::BufferSource source(file);
    String extension;
    auto run = obj.context();
    try {
      OpenContent(
          run, source, extension, kKey, kPcc,
          [&](std::span<const std::uint8_t>) { written_before_start |= started.empty(); },
          [&](const String& stored) { started = stored; }, [&] { return refusing; });
      ADD_FAILURE() << "a refused decryption ran on";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), u"Device I/O error");
    }
    EXPECT_EQ(yields, refuse_at);
    EXPECT_EQ(started, u"bin");
    EXPECT_FALSE(written_before_start);
    EXPECT_TRUE(extension.empty());
  }
}

}  // namespace
}  // namespace skarnel::file
