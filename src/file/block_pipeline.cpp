/*
 * Passes chunks round a ring of buffers: the reader fills one, the caller's thread decrypts it in
 * place, and the decoder must be done with it before the reader fills it again. The stages are
 * handed only chunk numbers, from which BufferOf finds the bytes. Calls to Decrypt must run on
 * from byte 0 without gaps, and Finish comes after the last.
 */
#include "file/block_pipeline.hpp"

#include <algorithm>

#include "file/chunks.hpp"

namespace skarnel::file {
namespace {

// The buffers of a block's chunks: enough for the three stages on threads, one without.
std::size_t BuffersFor(Long block_length) {
  return StagedOnThreads(block_length) ? kChunksInFlight : 1;
}

}  // namespace

BlockPipeline::BlockPipeline(engine::ByteSource& source, std::int64_t block_start,
                             Long block_length, cipher::CipherState& cipher,
                             compress::StreamDecoder& decoder)
    : source_(source),
      block_start_(block_start),
      block_length_(std::max<Long>(block_length, 0)),
      chunks_((static_cast<std::size_t>(block_length_) + kChunk - 1) / kChunk),
      cipher_(cipher),
      reader_(BuffersFor(block_length_), StagedOnThreads(block_length_),
              [this](std::size_t& c) {
                const std::span<std::uint8_t> buffer = BufferOf(c);
                source_.ReadAt(block_start_ + static_cast<std::int64_t>(c * kChunk), buffer);
              }),
      decoder_(BuffersFor(block_length_), StagedOnThreads(block_length_),
               [this, &decoder](std::size_t& c) { decoder.Feed(BufferOf(c)); }) {
  const auto size = std::min<std::size_t>(kChunk, static_cast<std::size_t>(block_length_));
  // The stages are already started, but they touch the pool only for a pushed chunk, so sizing it
  // here is in time.
  pool_.resize(BuffersFor(block_length_));
  for (std::vector<std::uint8_t>& buffer : pool_) buffer.resize(size);
}

void BlockPipeline::Decrypt(Long first, Long n) {
  while (n > 0) {
    // chunk_end_ starts at 0, so byte 0 loads the first chunk.
    if (first == chunk_end_) BeginChunk(static_cast<std::size_t>(first) / kChunk);
    const Long m = std::min(n, chunk_end_ - first);
    std::uint8_t* at = BufferOf(current_).data() + (first - chunk_begin_);
    cipher::DecryptRun(cipher_, at, at, static_cast<std::size_t>(m));
    first += m;
    n -= m;
    // From here the buffer is the decoder's, so a chunk is pushed only once its last byte is
    // decrypted.
    if (first == chunk_end_) decoder_.Push(current_);
  }
}

void BlockPipeline::Finish() {
  decoder_.Finish();
}

std::span<std::uint8_t> BlockPipeline::BufferOf(std::size_t c) {
  const auto begin = static_cast<Long>(c * kChunk);
  const auto length = std::min<Long>(block_length_ - begin, static_cast<Long>(kChunk));
  return {pool_[c % pool_.size()].data(), static_cast<std::size_t>(length)};
}

void BlockPipeline::BeginChunk(std::size_t c) {
  current_ = c;
  chunk_begin_ = static_cast<Long>(c * kChunk);
  chunk_end_ = chunk_begin_ + static_cast<Long>(BufferOf(c).size());
  const std::size_t buffers = pool_.size();
  while (requested_ < chunks_ && requested_ < c + buffers) {
    // The buffer is free once the decoder is done with the chunk that had it before.
    const std::size_t freed = requested_ + 1 > buffers ? requested_ + 1 - buffers : 0;
    // Chunk c must wait for its buffer, but reading ahead must not hold up the cipher. With 4
    // buffers, chunk 5 takes over buffer 1 from chunk 1, so it needs 2 chunks decoded.
    if (requested_ > c && decoder_.Done() < freed) break;
    // Also raises a failure the decoder holds from one of those chunks.
    decoder_.WaitFor(freed);
    reader_.Push(requested_++);
  }
  reader_.WaitFor(c + 1);
}

}  // namespace skarnel::file
