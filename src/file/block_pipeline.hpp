// Reads an encrypted block chunk by chunk, decrypts it in place and moves each chunk on to
// the decoder. On a block of more than one chunk a reader stage reads ahead of the cipher and
// a decoder stage follows it, on threads of their own, in kChunksInFlight buffers in all; the
// chunks and their order stay those of the single-thread run. Neither stage meets the host:
// the reader holds a failed read for the cipher to raise when it reaches that chunk, and the
// decoder holds its polls and errors and hands the content to the sink. Dropping a pipeline
// without Finish stops both stages after their current chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cipher/cipher.hpp"
#include "compress/he3_stream.hpp"
#include "engine/bytes.hpp"
#include "engine/stage.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

class BlockPipeline {
 public:
  BlockPipeline(engine::ByteSource& source, std::int64_t block_start, Long block_length,
                cipher::CipherState& cipher, compress::StreamDecoder& decoder);
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Decrypts the block's bytes `first` to `first + n - 1`, in order after the ones before.
  void Decrypt(Long first, Long n);
  // Waits until the decoder has had every chunk.
  void Finish();

 private:
  // Chunk c of the block starts at c × kChunk and lies in buffer c % pool_.size().
  std::span<std::uint8_t> BufferOf(std::size_t c);
  // Asks for the reads of chunk c and of the next ones whose buffers are free, then waits for
  // chunk c's.
  void BeginChunk(std::size_t c);

  engine::ByteSource& source_;
  const std::int64_t block_start_;
  const Long block_length_;
  const std::size_t chunks_;
  cipher::CipherState& cipher_;
  std::vector<std::vector<std::uint8_t>> pool_;
  // The cipher's side: its chunk, and how many chunks it asked the reader for.
  std::size_t current_ = 0;
  Long chunk_begin_ = 0;
  Long chunk_end_ = 0;
  std::size_t requested_ = 0;
  engine::Stage<std::size_t> reader_;
  engine::Stage<std::size_t> decoder_;
};

}  // namespace skarnel::file
