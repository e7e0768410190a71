#include "file/format.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "cipher/cipher.hpp"
#include "compress/he3.hpp"
#include "compress/he3_format.hpp"
#include "compress/he3_stream.hpp"
#include "keys/entropy.hpp"
#include "platform/checked.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"

namespace skarnel::file {
namespace {

constexpr Long kPollInterval = 5000;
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

// The cipher decrypts the block in chunks of this size, each read just before; the chunks
// then move on to the decoder. Small enough to stay in the cache, large enough to keep the
// calls few; the header of any HE3 block lies within the first chunk.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// At most this many chunks are on their way from the cipher to the decoder.
constexpr std::size_t kChunksInFlight = 4;
// Every header offset is a 16-bit value: the header lies within the file's first bytes.
constexpr std::size_t kHeadLength = 32768;

// A source's bytes front to back, a pass at a time, one chunk in hand (none for bytes that
// are in memory already). On a source of more than one chunk a thread reads the next chunk
// while the caller works on this one; a failed read ahead is raised when the caller comes to
// that chunk, and goes unseen when it never does.
class ChunkedReader {
 public:
  explicit ChunkedReader(ByteSource& source) : source_(source), length_(source.Length()) {
    if (source_.Data() || length_ <= std::int64_t{kChunk}) return;
    spare_.resize(kChunk);
    reader_ = std::thread([this] { ReadAhead(); });
  }
  ~ChunkedReader() {
    if (!reader_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }
  ChunkedReader(const ChunkedReader&) = delete;
  ChunkedReader& operator=(const ChunkedReader&) = delete;

  void Read(Long first, Long n, const he3::PieceOf& piece) {
    if (const std::uint8_t* all = source_.Data()) return piece(all + first, n);
    while (n > 0) {
      if (first < begin_ || first >= end_) Load(first);
      const Long m = std::min(n, end_ - first);
      piece(chunk_.data() + (first - begin_), m);
      first += m;
      n -= m;
    }
  }

 private:
  Long EndOf(Long first) const {
    return static_cast<Long>(std::min<std::int64_t>(length_, first + std::int64_t{kChunk}));
  }

  void Load(Long first) {
    if (chunk_.empty()) chunk_.resize(std::min<std::size_t>(kChunk, length_));
    begin_ = first;
    end_ = EndOf(first);
    if (!reader_.joinable()) {
      source_.ReadAt(begin_, {chunk_.data(), static_cast<std::size_t>(end_ - begin_)});
      return;
    }
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !requested_; });
      const bool ahead = read_ && ahead_at_ == first;
      if (ahead) {
        chunk_.swap(spare_);
        failure = ahead_failure_;
      }
      read_ = false;
      ahead_failure_ = nullptr;
      if (!ahead) {
        lock.unlock();
        source_.ReadAt(begin_, {chunk_.data(), static_cast<std::size_t>(end_ - begin_)});
        lock.lock();
      }
      if (!failure && end_ < length_) {
        ahead_at_ = end_;
        requested_ = true;
      }
    }
    changed_.notify_all();
    if (failure) std::rethrow_exception(failure);
  }

  // The reader thread: one chunk ahead, into the spare buffer.
  void ReadAhead() {
    for (;;) {
      Long at = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || requested_; });
        if (stopped_) return;
        at = ahead_at_;
      }
      std::exception_ptr failure;
      try {
        source_.ReadAt(at, {spare_.data(), static_cast<std::size_t>(EndOf(at) - at)});
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        ahead_failure_ = failure;
        read_ = true;
        requested_ = false;
      }
      changed_.notify_all();
    }
  }

  ByteSource& source_;
  std::int64_t length_;
  std::vector<std::uint8_t> chunk_;  // the caller's
  Long begin_ = 0;
  Long end_ = 0;
  // Shared with the reader, under the mutex; spare_ is the reader's while requested_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> spare_;
  Long ahead_at_ = 0;
  bool requested_ = false;
  bool read_ = false;
  bool stopped_ = false;
  std::exception_ptr ahead_failure_;
  std::thread reader_;
};

// Reads the block chunk by chunk, decrypts it in place and moves each chunk on to the
// decoder. On a block of more than one chunk a reader thread reads ahead of the cipher and
// the decoder follows on a worker thread, at most kChunksInFlight chunks apart in all; the
// chunks and their order stay those of the single-thread run. Neither thread meets the
// host: the reader holds a failed read for the cipher to raise when it reaches that chunk,
// and the decoder holds its polls and errors and hands the content to the sink. Dropping a
// pipeline without Finish stops both threads after their current chunk.
class BlockPipeline {
 public:
  BlockPipeline(ByteSource& source, std::int64_t block_start, Long block_length,
                cipher::CipherState& cipher, he3::StreamDecoder& decoder)
      : source_(source),
        block_start_(block_start),
        block_length_(std::max<Long>(block_length, 0)),
        cipher_(cipher),
        decoder_(decoder) {
    const bool threaded = block_length_ > static_cast<Long>(kChunk);
    const std::size_t chunks = threaded ? kChunksInFlight : 1;
    const auto size = std::min<std::size_t>(kChunk, static_cast<std::size_t>(block_length_));
    for (std::size_t c = 0; c < chunks; ++c) {
      pool_.push_back({std::vector<std::uint8_t>(size), 0, nullptr});
      free_.push_back(c);
    }
    if (!threaded) return;
    reader_ = std::thread([this] { Read(); });
    decoder_thread_ = std::thread([this] { Decode(); });
  }
  ~BlockPipeline() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    Join();
  }
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Decrypts the block's bytes `first` to `first + n - 1`, in order after the ones before.
  void Decrypt(Long first, Long n) {
    while (n > 0) {
      if (first == chunk_end_) BeginChunk(first);
      const Long m = std::min(n, chunk_end_ - first);
      std::uint8_t* at = pool_[current_].bytes.data() + (first - chunk_begin_);
      cipher::DecryptRun(cipher_, at, at, static_cast<std::size_t>(m));
      first += m;
      n -= m;
      if (first == chunk_end_) HandOn();
    }
  }

  // Waits until the decoder has had every chunk.
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
    Join();
  }

 private:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    std::size_t length;
    std::exception_ptr failure;  // the read's
  };

  std::size_t LengthAt(Long first) const {
    return static_cast<std::size_t>(
        std::min<Long>(block_length_ - first, static_cast<Long>(kChunk)));
  }

  void Join() {
    if (reader_.joinable()) reader_.join();
    if (decoder_thread_.joinable()) decoder_thread_.join();
  }

  void BeginChunk(Long first) {
    chunk_begin_ = first;
    chunk_end_ = first + static_cast<Long>(LengthAt(first));
    if (!reader_.joinable()) {
      current_ = 0;
      source_.ReadAt(block_start_ + first, {pool_[0].bytes.data(), LengthAt(first)});
      return;
    }
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !filled_.empty(); });
      current_ = filled_.front();
      filled_.pop_front();
    }
    if (pool_[current_].failure) std::rethrow_exception(pool_[current_].failure);
  }

  void HandOn() {
    Chunk& chunk = pool_[current_];
    chunk.length = static_cast<std::size_t>(chunk_end_ - chunk_begin_);
    if (!decoder_thread_.joinable()) return decoder_.Feed({chunk.bytes.data(), chunk.length});
    {
      std::lock_guard lock(mutex_);
      ready_.push_back(current_);
    }
    changed_.notify_all();
  }

  // The reader thread: every chunk in order, each into a free one.
  void Read() {
    for (Long first = 0; first < block_length_;) {
      std::size_t c = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || !free_.empty(); });
        if (stopped_) return;
        c = free_.back();
        free_.pop_back();
      }
      const std::size_t length = LengthAt(first);
      try {
        source_.ReadAt(block_start_ + first, {pool_[c].bytes.data(), length});
      } catch (...) {
        pool_[c].failure = std::current_exception();
      }
      const bool failed = pool_[c].failure != nullptr;
      {
        std::lock_guard lock(mutex_);
        filled_.push_back(c);
      }
      changed_.notify_all();
      if (failed) return;
      first += static_cast<Long>(length);
    }
  }

  // The decoder thread: the decrypted chunks in order.
  void Decode() {
    for (;;) {
      std::size_t c = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || closed_ || !ready_.empty(); });
        if (stopped_ || ready_.empty()) return;
        c = ready_.front();
        ready_.pop_front();
      }
      decoder_.Feed({pool_[c].bytes.data(), pool_[c].length});
      {
        std::lock_guard lock(mutex_);
        free_.push_back(c);
      }
      changed_.notify_all();
    }
  }

  ByteSource& source_;
  const std::int64_t block_start_;
  const Long block_length_;
  cipher::CipherState& cipher_;
  he3::StreamDecoder& decoder_;
  std::vector<Chunk> pool_;
  // The cipher's side: the chunk it works on.
  std::size_t current_ = 0;
  Long chunk_begin_ = 0;
  Long chunk_end_ = 0;
  // Shared, under the mutex: chunks free for the reader, read for the cipher and decrypted
  // for the decoder, each queue in block order.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> free_;
  std::deque<std::size_t> filled_;
  std::deque<std::size_t> ready_;
  bool stopped_ = false;
  bool closed_ = false;
  std::thread reader_;
  std::thread decoder_thread_;
};

// Encrypts the block window by window behind the coder and hands each window to the sink.
// On a block of more than one window this runs on a worker thread with two windows: the
// coder fills one while the other is encrypted and written. The worker holds a failure of
// the sink, raised at the next hand-on or by Finish. Dropping it without Finish waits for
// the window in hand.
class WindowCipher {
 public:
  WindowCipher(cipher::CipherState& cipher, const PieceSink& sink, std::size_t window,
               bool threaded)
      : cipher_(cipher), sink_(sink) {
    windows_[0].resize(window);
    if (!threaded) return;
    windows_[1].resize(window);
    worker_ = std::thread([this] { Run(); });
  }
  ~WindowCipher() { Stop(); }
  WindowCipher(const WindowCipher&) = delete;
  WindowCipher& operator=(const WindowCipher&) = delete;

  std::span<std::uint8_t> First() { return windows_[0]; }

  // Takes `piece`, the start of the current window, and gives the window to go on in.
  std::span<std::uint8_t> HandOn(std::span<std::uint8_t> piece) {
    if (!worker_.joinable()) {
      Encrypt(piece);
      return windows_[0];
    }
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return !busy_; });
      if (failure_) std::rethrow_exception(failure_);
      pending_ = piece;
      busy_ = true;
    }
    changed_.notify_all();
    current_ ^= 1;
    return windows_[current_];
  }

  // Waits until every window went to the sink; raises the sink's failure.
  void Finish() {
    Stop();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void Encrypt(std::span<std::uint8_t> piece) {
    cipher::EncryptRun(cipher_, piece.data(), piece.size());
    sink_(piece);
  }

  void Stop() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  void Run() {
    for (;;) {
      std::span<std::uint8_t> piece;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return busy_ || stopped_; });
        if (!busy_) return;
        piece = pending_;
      }
      try {
        if (!failure_) Encrypt(piece);
      } catch (...) {
        failure_ = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        busy_ = false;
      }
      changed_.notify_all();
    }
  }

  cipher::CipherState& cipher_;
  const PieceSink& sink_;
  std::array<std::vector<std::uint8_t>, 2> windows_;
  std::size_t current_ = 0;  // the coder's
  // Shared with the worker, under the mutex; failure_ is the worker's while busy_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::span<std::uint8_t> pending_;
  bool busy_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace

std::span<const std::uint8_t, kBannerLength> BannerBytes() {
  static const std::vector<std::uint8_t> bytes = platform::KeyBytes(kFileBanner);
  return std::span<const std::uint8_t, kBannerLength>(bytes.data(), kBannerLength);
}

bool SealContent(component::RunContext& run, ByteSource& content, const String& extension,
                 const String& key, const String& pcc, const PieceSink& sink) {
  CheckStorable(extension);
  component::Poll& poll = run.poll;
  Long length = platform::ToLong(content.Length());
  poll.LastProgress() = 0;
  ChunkedReader reader(content);
  he3::StreamEncoder encoder(
      length, [&](Long first, Long n, const he3::PieceOf& piece) { reader.Read(first, n, piece); });
  // An empty content is the stored form's identification alone, without a poll.
  if (length > 0 && !encoder.Count(poll)) return false;
  std::int64_t block_length = length > 0 ? encoder.block_length() : 4;
  std::int64_t longest_file =
      kBannerLength + 255 + std::int64_t{platform::ToLong(extension.size())} + 1 + block_length + 2;
  if (longest_file > kLongestEncryptedFile) platform::RaiseOverflow();

  // The salt and the key go into a cipher of the call's own until the block is made, so that
  // an abort while compressing leaves the object's cipher as it was.
  cipher::CipherState sealing = run.cipher;
  struct Wiped {
    cipher::CipherState& state;
    ~Wiped() { state.Wipe(); }
  } wiped{sealing};
  std::vector<std::uint8_t> header = keys::MakeSalt(run.random_pool, sealing);
  std::size_t salt_length = header.size();
  std::uint8_t t1 = header[salt_length - 2];
  std::uint8_t t2 = header[salt_length - 1];
  std::vector<std::uint8_t> stored = platform::KeyBytes(extension);
  header.insert(header.end(), stored.begin(), stored.end());
  header.push_back(0);
  cipher::SetKey(sealing, key, pcc);
  cipher::EncryptRun(sealing, header.data(), header.size());
  sink(BannerBytes());
  sink(header);

  // The cipher follows the coder window by window; its own polls come once the block is
  // whole, where they come when the block is encrypted after it was made.
  const auto window = static_cast<std::size_t>(std::min<std::int64_t>(block_length, kChunk));
  WindowCipher follower(sealing, sink, window, block_length > std::int64_t{kChunk});
  if (length == 0) {
    std::span<std::uint8_t> block = follower.First();
    std::copy(he3::kStoredId.begin(), he3::kStoredId.end(), block.begin());
    follower.HandOn(block);
  } else if (!encoder.Encode(poll, follower.First(), [&](std::span<std::uint8_t> piece) {
               return follower.HandOn(piece);
             })) {
    return false;
  }
  follower.Finish();
  if (poll.Aborted()) return false;
  run.cipher = sealing;

  Long count = platform::ToLong(block_length);
  double last = count - 1;
  bool done = component::RunPolled(
      count, kPollInterval, poll, [](Long, Long) {},
      [&](Long j) { return j / last * 44 + 3 + 3 + 50; });
  if (!done || poll.Aborted()) return false;

  std::array<std::uint8_t, 2> trailer{cipher::EncryptByte(run.cipher, t1),
                                      cipher::EncryptByte(run.cipher, t2)};
  sink(trailer);
  return true;
}

void BufferSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0 || offset + static_cast<std::int64_t>(out.size()) > Length()) {
    platform::RaiseSubscriptOutOfRange();
  }
  std::copy_n(bytes_.begin() + offset, out.size(), out.begin());
}

std::optional<DecryptedHeader> DecryptHeader(cipher::CipherState& cipher, ByteSource& source,
                                             const String& key, const String& pcc) {
  Long total = platform::ToLong(source.Length());
  std::vector<std::uint8_t> head(
      std::min<std::size_t>(static_cast<std::size_t>(total), kHeadLength));
  source.ReadAt(0, head);
  cipher::SetKey(cipher, key, pcc);
  auto decrypt_at = [&](Long i) {
    if (i < 0 || i >= total) platform::RaiseSubscriptOutOfRange();
    return cipher::DecryptByte(cipher, head[static_cast<std::size_t>(i)]);
  };

  DecryptedHeader header;
  header.total = total;
  Integer salt_length = decrypt_at(kStreamStart);
  if (kStreamStart + salt_length > total - 1) return std::nullopt;
  for (Integer h = 2; h <= salt_length; ++h) {
    std::uint8_t plain = decrypt_at(kStreamStart - 1 + h);
    if (h == salt_length - 1) header.s1 = plain;
    if (h == salt_length) header.s2 = plain;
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
    return std::nullopt;
  }
  header.extension = platform::TextOfBytes(stored);
  header.block_start = platform::ToInteger(kStreamStart + salt_length + k);
  return header;
}

Opened OpenContent(component::RunContext& run, ByteSource& source, String& extension,
                   const String& key, const String& pcc, ContentSink& sink) {
  component::Poll& poll = run.poll;
  std::optional<DecryptedHeader> header = DecryptHeader(run.cipher, source, key, pcc);
  if (!header) return Opened::kRefused;
  const Long total = header->total;
  const Integer block_start = header->block_start;
  Long last = platform::ToLong(std::int64_t{total} - block_start - 3);
  sink.Start(header->extension);

  // The decoder follows the cipher through the block; it keeps its polls and errors for
  // their turn, after the cipher's polls and the trailer check.
  he3::StreamDecoder decoder(last + 1,
                             [&](std::span<const std::uint8_t> piece) { sink.Write(piece); });
  BlockPipeline pipeline(source, block_start, last + 1, run.cipher, decoder);
  poll.LastProgress() = 0;
  bool done = component::RunPolled(
      last + 1, kPollInterval, poll,
      [&](Long first, Long n) {
        if (sink.Refused()) platform::Raise(error_number::kDeviceIo, u"Device I/O error");
        pipeline.Decrypt(first, n);
      },
      [&](Long i) { return static_cast<double>(i) / last * 50; });
  if (!done || poll.Aborted()) return Opened::kAborted;

  std::array<std::uint8_t, 2> trailer{};
  source.ReadAt(std::int64_t{total} - 2, trailer);
  std::uint8_t c1 = cipher::DecryptByte(run.cipher, trailer[0]);
  std::uint8_t c2 = cipher::DecryptByte(run.cipher, trailer[1]);
  if (c1 != header->s1 || c2 != header->s2) return Opened::kRefused;
  pipeline.Finish();

  if (last + 1 < 0) platform::RaiseSubscriptOutOfRange();
  Integer decoded = 0;
  decoder.Finish(poll, decoded);
  if (poll.Aborted()) return Opened::kAborted;
  if (decoded != 0) return Opened::kNotDecoded;
  extension = header->extension;
  return Opened::kContent;
}

}  // namespace skarnel::file
