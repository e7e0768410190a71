// Resumable HE3 decoding of a block whose bytes become final front to back, as a decryption
// loop produces them, while that loop runs poll steps of its own.
//
// Advance decodes as far as the final bytes allow; it never polls and never raises. The poll
// steps of the decoding pass are recorded with their percentages, and an error is held where
// it arose. Finish, once the whole block is final, runs the recorded poll steps in order, then
// raises the held error, then runs the checksum pass: the host meets the same yields, reports,
// abort points, errors and status as with HuffmanDecode called on the whole block afterwards.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "component/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::he3 {

class Decoding;

class StreamDecoder {
 public:
  // `block` will hold `block_len` bytes; the buffer must stay in place until Finish.
  StreamDecoder(const std::uint8_t* block, Long block_len);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // The first `final_bytes` bytes of the block hold their final values.
  void Advance(std::int64_t final_bytes);

  // Completes the decoding as HuffmanDecode(block, block_len) would: false when a poll step
  // found the abort flag set. Sets `status` to 5 as HuffmanDecode does.
  bool Finish(component::Poll& poll, Integer& status);

  // The bytes decoded so far, in order: a prefix of the block's content that only grows.
  // After a completed Finish, the whole content.
  std::span<const std::uint8_t> Output() const;

  // After a completed Finish, replaces `buffer`, the vector that holds the block, by the
  // content, as HuffmanDecode does.
  void TakeOutput(std::vector<std::uint8_t>& buffer);

 private:
  std::unique_ptr<Decoding> decoding_;
  std::vector<double> held_polls_;
  std::exception_ptr held_error_;
  Long block_len_;
  std::int64_t final_bytes_ = 0;
};

}  // namespace skarnel::he3
