// Reads an encrypted block chunk by chunk, decrypts it in place and moves each chunk on to
// the decoder. On a block of more than one chunk a reader thread reads ahead of the cipher
// and the decoder follows on a worker thread, at most kChunksInFlight chunks apart in all;
// the chunks and their order stay those of the single-thread run. Neither thread meets the
// host: the reader holds a failed read for the cipher to raise when it reaches that chunk,
// and the decoder holds its polls and errors and hands the content to the sink. Dropping a
// pipeline without Finish stops both threads after their current chunk.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "cipher/cipher.hpp"
#include "compress/he3_stream.hpp"
#include "file/byte_source.hpp"
#include "skarnel/types.hpp"

namespace skarnel::file {

class BlockPipeline {
 public:
  BlockPipeline(ByteSource& source, std::int64_t block_start, Long block_length,
                cipher::CipherState& cipher, compress::StreamDecoder& decoder);
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Decrypts the block's bytes `first` to `first + n - 1`, in order after the ones before.
  void Decrypt(Long first, Long n);
  // Waits until the decoder has had every chunk.
  void Finish();

 private:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    std::size_t length;
    std::exception_ptr failure;  // the read's
  };

  std::size_t LengthAt(Long first) const;
  void Join();
  void BeginChunk(Long first);
  void HandOn();
  // The reader thread: every chunk in order, each into a free one.
  void Read();
  // The decoder thread: the decrypted chunks in order.
  void Decode();

  ByteSource& source_;
  const std::int64_t block_start_;
  const Long block_length_;
  cipher::CipherState& cipher_;
  compress::StreamDecoder& decoder_;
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

}  // namespace skarnel::file
