// HE3 in bounded memory: the encoding of an input read in stretches, and the resumable
// decoding of a block that arrives in stretches, front to back, as a decryption loop
// produces them, while that loop runs poll steps of its own.
//
// StreamDecoder's Feed decodes each stretch as it comes and hands the decoded bytes on; it
// never polls and never raises. The poll steps of the decoding pass are recorded with their
// percentages, and an error is held where it arose. Finish, once the whole block was fed,
// runs the recorded poll steps in order, then raises the held error, then runs the checksum
// pass: the host meets the same yields, reports, abort points, errors and status as with
// HuffmanDecode called on the whole block afterwards.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/bytes.hpp"
#include "engine/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress {

class Decoding;

// The coder's exchange of output windows, not a sink: it takes the block's next bytes, the
// start of the current window, which it may change in place until it returns, and gives the
// window that the block goes on in: the same one, or another of the same size. Encode calls
// it on its own caller's thread; it may wait there until the other window is free.
using BlockPieces = std::function<std::span<std::uint8_t>(std::span<std::uint8_t> piece)>;

// HE3 encoding of an input that is read twice, in stretches: the counting pass, then the
// block, with the poll steps of HuffmanEncode in their places and its bytes. The block's
// length is known after the counting pass, before any of it is made, and the block goes out
// through a window of the caller's, whatever the input's length.
class StreamEncoder {
 public:
  // An input of `length` bytes, 1 or more, read from `input` by Read.
  StreamEncoder(Long length, engine::ByteSource& input);
  ~StreamEncoder();
  StreamEncoder(const StreamEncoder&) = delete;
  StreamEncoder& operator=(const StreamEncoder&) = delete;

  // The counting pass, then the codes and the choice of form. False when a poll step found
  // the abort flag set. Raises HuffmanEncode's errors: overflow for a data section of more
  // than 2^31 - 1 bits.
  bool Count(engine::Poll& poll);
  // After Count: the form and length of the block.
  bool stored() const;
  std::int64_t block_length() const;

  // After Count: the rest of the passes, making the block in `window` (at least 64 KiB, or
  // the whole block) and handing it to `out` each time the window fills and at the end; the
  // block goes on in the window `out` returns. False when a poll step found the abort flag
  // set. An input that the codes show to differ from the counted one (a byte without a
  // code, a data section of another length) fails with "the file changed while it was
  // being read"; nothing is written outside the windows either way.
  bool Encode(engine::Poll& poll, std::span<std::uint8_t> window, const BlockPieces& out);

 private:
  struct Plan;
  Long length_;
  engine::ByteSource& input_;
  std::unique_ptr<Plan> plan_;
};

class StreamDecoder {
 public:
  // The block will have `block_len` bytes; its content goes to `content` as it is decoded.
  // `content` must not raise.
  StreamDecoder(Long block_len, engine::ByteSink content);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // The block's next bytes; the stretch need not stay in place after the call.
  void Feed(std::span<const std::uint8_t> stretch);

  // Completes the decoding as HuffmanDecode(block, block_len) would: false when a poll step
  // found the abort flag set. Sets `status` to 5 as HuffmanDecode does. Only after a
  // completed Finish that left `status` alone is the content that went out whole.
  bool Finish(engine::Poll& poll, Integer& status);

 private:
  std::unique_ptr<Decoding> decoding_;
  std::vector<double> held_polls_;
  std::exception_ptr held_error_;
};

}  // namespace skarnel::compress
