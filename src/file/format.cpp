#include "file/format.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "compress/he3_stream.hpp"
#include "keys/entropy.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"

namespace skarnel::file {
namespace {

constexpr Long kPollInterval = 5000;
// How much of the block the cipher works through before its output moves on to the decoder
// and the output file: small enough to stay in the cache, large enough to keep the calls
// few.
constexpr Long kStretch = Long{1} << 20;
constexpr Long kStreamStart = kBannerLength;
// The reader computes header offsets in 16 bits: with the longest salt, the terminator of a
// longer extension would lie past 32767.
constexpr std::size_t kLongestExtension = 32767 - kBannerLength - 255 - 1;

void CheckStorable(const String& extension) {
  if (extension.find_first_of(std::u16string_view(u".\0", 2)) != String::npos) {
    platform::Raise(error_number::kBadFileName, u"Bad file name or number");
  }
  if (extension.size() > kLongestExtension) platform::RaiseOverflow();
}

// Moves each decrypted stretch on to the decoder and the sink. On a block of more than one
// stretch this runs on a worker thread that trails the cipher, so that decoding and writing
// share the time of the cipher; the stretches and their order stay those of the single-thread
// run. The worker never meets the host: it only advances the decoder and feeds the sink, and
// holds its failure for Finish. Dropping a Follower without Finish stops the worker after its
// current stretch.
class Follower {
 public:
  Follower(he3::StreamDecoder& decoder, ContentSink* sink, Long block_length)
      : decoder_(decoder), sink_(sink), block_length_(block_length) {
    if (block_length > kStretch) worker_ = std::thread([this] { Run(); });
  }
  ~Follower() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    ready_.notify_one();
    worker_.join();
  }
  Follower(const Follower&) = delete;
  Follower& operator=(const Follower&) = delete;

  // The first `decrypted` bytes of the block are final; the cipher writes only past them.
  void Decrypted(Long decrypted) {
    // The decoder loads whole words, a few bytes past its end: a stretch goes to the worker
    // once the cipher is done with those bytes too.
    if (pending_ != 0 &&
        (decrypted >= pending_ + kDecoderReadAhead || decrypted == block_length_)) {
      Publish(pending_);
      pending_ = 0;
    }
    if (decrypted - handed_on_ < kStretch && decrypted != block_length_) return;
    handed_on_ = decrypted;
    if (!worker_.joinable()) return Follow(decrypted);
    if (decrypted == block_length_) {
      Publish(decrypted);
    } else {
      pending_ = decrypted;
    }
  }

  // Waits until every stretch handed on has been followed; raises the worker's failure.
  void Finish() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
    worker_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  static constexpr Long kDecoderReadAhead = 8;

  void Follow(Long decrypted) {
    decoder_.Advance(decrypted);
    if (sink_) sink_->Progress(decoder_.Output());
  }

  void Publish(Long decrypted) {
    {
      std::lock_guard lock(mutex_);
      boundaries_.push_back(decrypted);
    }
    ready_.notify_one();
  }

  void Run() {
    for (std::size_t next = 0;; ++next) {
      Long decrypted = 0;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopped_ || closed_ || next < boundaries_.size(); });
        if (stopped_ || next == boundaries_.size()) return;
        decrypted = boundaries_[next];
      }
      try {
        Follow(decrypted);
      } catch (...) {
        failure_ = std::current_exception();
        return;
      }
    }
  }

  he3::StreamDecoder& decoder_;
  ContentSink* sink_;
  const Long block_length_;
  Long handed_on_ = 0;  // the caller's side
  Long pending_ = 0;
  // Shared with the worker, under the mutex: the boundaries it is to follow, in order.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Long> boundaries_;
  bool stopped_ = false;
  bool closed_ = false;
  std::exception_ptr failure_;  // the worker's, read after its join
  std::thread worker_;
};

}  // namespace

std::span<const std::uint8_t, kBannerLength> BannerBytes() {
  static const std::vector<std::uint8_t> bytes = platform::KeyBytes(kFileBanner);
  return std::span<const std::uint8_t, kBannerLength>(bytes.data(), kBannerLength);
}

std::array<std::span<const std::uint8_t>, 4> SealedFrame::Pieces(
    std::span<const std::uint8_t> block) const {
  return {BannerBytes(), header, block, trailer};
}

std::optional<SealedFrame> SealContent(detail::ObjectState& obj, std::vector<std::uint8_t>& content,
                                       const String& extension, const String& key,
                                       const String& pcc, const PieceSink& sink) {
  CheckStorable(extension);
  auto poll = obj.poll();
  obj.LastProgress = 0;
  he3::HuffmanEncode(content, platform::ToLong(static_cast<std::int64_t>(content.size())), poll);
  if (poll.Aborted()) return std::nullopt;

  SealedFrame frame;
  frame.header = keys::MakeSalt(obj.RandomPool, obj.cipher);
  std::size_t salt_length = frame.header.size();
  std::uint8_t t1 = frame.header[salt_length - 2];
  std::uint8_t t2 = frame.header[salt_length - 1];
  std::vector<std::uint8_t> stored = platform::KeyBytes(extension);
  frame.header.insert(frame.header.end(), stored.begin(), stored.end());
  frame.header.push_back(0);

  cipher::SetKey(obj.cipher, key, pcc);
  cipher::EncryptRun(obj.cipher, frame.header.data(), frame.header.size());
  if (sink) {
    sink(BannerBytes());
    sink(frame.header);
  }

  Long count = platform::ToLong(static_cast<std::int64_t>(content.size()));
  double last = count - 1;
  Long handed_on = 0;
  bool done = component::RunPolled(
      count, kPollInterval, poll,
      [&](Long first, Long n) {
        cipher::EncryptRun(obj.cipher, content.data() + first, n);
        Long encrypted = first + n;
        if (!sink || (encrypted - handed_on < kStretch && encrypted != count)) return;
        sink({content.data() + handed_on, static_cast<std::size_t>(encrypted - handed_on)});
        handed_on = encrypted;
      },
      [&](Long j) { return j / last * 44 + 3 + 3 + 50; });
  if (!done || poll.Aborted()) return std::nullopt;

  frame.trailer = {cipher::EncryptByte(obj.cipher, t1), cipher::EncryptByte(obj.cipher, t2)};
  if (sink) sink(frame.trailer);
  return frame;
}

Opened OpenContent(detail::ObjectState& obj, std::vector<std::uint8_t>& data, String& extension,
                   const String& key, const String& pcc, ContentSink* sink) {
  auto poll = obj.poll();
  Long total = platform::ToLong(static_cast<std::int64_t>(data.size()));
  auto cipher_byte = [&](Long i) {
    if (i < 0 || i >= total) platform::RaiseSubscriptOutOfRange();
    return data[i];
  };
  auto decrypt_at = [&](Long i) { return cipher::DecryptByte(obj.cipher, cipher_byte(i)); };

  cipher::SetKey(obj.cipher, key, pcc);
  Integer salt_length = decrypt_at(kStreamStart);
  if (kStreamStart + salt_length > total - 1) return Opened::kRefused;
  std::uint8_t s1 = 0, s2 = 0;
  for (Integer h = 2; h <= salt_length; ++h) {
    std::uint8_t plain = decrypt_at(kStreamStart - 1 + h);
    if (h == salt_length - 1) s1 = plain;
    if (h == salt_length) s2 = plain;
  }

  std::vector<std::uint8_t> stored;
  Integer k = 0;
  for (;;) {
    Integer position = platform::ToInteger(kStreamStart + salt_length + k);
    std::uint8_t plain = decrypt_at(position);
    ++k;
    if (plain == 0) break;
    stored.push_back(plain);
  }
  if (std::find(stored.begin(), stored.end(), std::uint8_t{'.'}) != stored.end()) {
    return Opened::kRefused;
  }

  Integer block_start = platform::ToInteger(kStreamStart + salt_length + k);
  Long last = platform::ToLong(std::int64_t{total} - block_start - 3);
  String stored_extension = platform::TextOfBytes(stored);
  if (sink) sink->Start(stored_extension);

  // The decoder follows the cipher through the block; it keeps its polls and errors for
  // their turn, after the cipher's polls and the trailer check.
  he3::StreamDecoder decoder(data.data(), last + 1);
  Follower follower(decoder, sink, last + 1);
  obj.LastProgress = 0;
  bool done = component::RunPolled(
      last + 1, kPollInterval, poll,
      [&](Long first, Long n) {
        cipher::DecryptRun(obj.cipher, data.data() + block_start + first, data.data() + first, n);
        follower.Decrypted(first + n);
      },
      [&](Long i) { return static_cast<double>(i) / last * 50; });
  if (!done || poll.Aborted()) return Opened::kAborted;

  std::uint8_t c1 = decrypt_at(total - 2);
  std::uint8_t c2 = decrypt_at(total - 1);
  if (c1 != s1 || c2 != s2) return Opened::kRefused;
  follower.Finish();

  if (last + 1 < 0) platform::RaiseSubscriptOutOfRange();
  data.resize(static_cast<std::size_t>(last) + 1);
  decoder.Finish(poll, obj.KesmoReturnValue);
  if (poll.Aborted()) return Opened::kAborted;
  if (obj.KesmoReturnValue != 0) return Opened::kNotDecoded;
  extension = stored_extension;
  if (sink) {
    sink->Progress(decoder.Output());
    data.clear();
  } else {
    decoder.TakeOutput(data);
  }
  return Opened::kContent;
}

}  // namespace skarnel::file
