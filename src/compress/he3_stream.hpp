// Resumable HE3 decoding of a block that arrives in stretches, front to back, as a decryption
// loop produces them, while that loop runs poll steps of its own.
//
// Feed decodes each stretch as it comes and hands the decoded bytes on; it never polls and
// never raises. The poll steps of the decoding pass are recorded with their percentages, and
// an error is held where it arose. Finish, once the whole block was fed, runs the recorded
// poll steps in order, then raises the held error, then runs the checksum pass: the host
// meets the same yields, reports, abort points, errors and status as with HuffmanDecode
// called on the whole block afterwards. Memory stays bounded whatever the block's length.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "component/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::he3 {

class Decoding;

// Takes the decoded bytes in order. It must not raise.
using ContentPieces = std::function<void(std::span<const std::uint8_t> piece)>;

class StreamDecoder {
 public:
  // The block will have `block_len` bytes; its content goes to `content` as it is decoded.
  StreamDecoder(Long block_len, ContentPieces content);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // The block's next bytes; the stretch need not stay in place after the call.
  void Feed(std::span<const std::uint8_t> stretch);

  // Completes the decoding as HuffmanDecode(block, block_len) would: false when a poll step
  // found the abort flag set. Sets `status` to 5 as HuffmanDecode does. Only after a
  // completed Finish that left `status` alone is the content that went out whole.
  bool Finish(component::Poll& poll, Integer& status);

 private:
  std::unique_ptr<Decoding> decoding_;
  std::vector<double> held_polls_;
  std::exception_ptr held_error_;
};

}  // namespace skarnel::he3
