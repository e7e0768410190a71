#include "file/block_pipeline.hpp"

#include <algorithm>

#include "file/chunks.hpp"

namespace skarnel::file {

BlockPipeline::BlockPipeline(ByteSource& source, std::int64_t block_start, Long block_length,
                             cipher::CipherState& cipher, compress::StreamDecoder& decoder)
    : source_(source),
      block_start_(block_start),
      block_length_(std::max<Long>(block_length, 0)),
      cipher_(cipher),
      decoder_(decoder) {
  const bool threaded = StagedOnThreads(block_length_);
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

BlockPipeline::~BlockPipeline() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  Join();
}

void BlockPipeline::Decrypt(Long first, Long n) {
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

void BlockPipeline::Finish() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
  Join();
}

std::size_t BlockPipeline::LengthAt(Long first) const {
  return static_cast<std::size_t>(std::min<Long>(block_length_ - first, static_cast<Long>(kChunk)));
}

void BlockPipeline::Join() {
  if (reader_.joinable()) reader_.join();
  if (decoder_thread_.joinable()) decoder_thread_.join();
}

void BlockPipeline::BeginChunk(Long first) {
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

void BlockPipeline::HandOn() {
  Chunk& chunk = pool_[current_];
  chunk.length = static_cast<std::size_t>(chunk_end_ - chunk_begin_);
  if (!decoder_thread_.joinable()) return decoder_.Feed({chunk.bytes.data(), chunk.length});
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(current_);
  }
  changed_.notify_all();
}

void BlockPipeline::Read() {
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

void BlockPipeline::Decode() {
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

}  // namespace skarnel::file
