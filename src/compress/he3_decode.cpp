#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "component/poll.hpp"
#include "component/status.hpp"
#include "compress/he3.hpp"
#include "compress/he3_bits.hpp"
#include "compress/he3_buffer.hpp"
#include "compress/he3_data_decoder.hpp"
#include "compress/he3_format.hpp"
#include "compress/he3_stream.hpp"
#include "compress/he3_tree.hpp"
#include "platform/errors.hpp"
#include "skarnel/error.hpp"

namespace skarnel::he3 {

namespace {

[[noreturn]] void RaiseNotHe3() {
  throw RuntimeError(
      error_number::kComponentBase, u"HuffmanDecode()",
      u"The data either was not compressed with HE3 or is corrupt (identification string not "
      u"found)");
}

// The first `readable` bytes of a block; reading past them raises subscript out of range.
class BlockReader {
 public:
  BlockReader(const std::uint8_t* data, std::int64_t readable) : data_(data), readable_(readable) {}

  void Require(std::int64_t end) const {
    if (end > readable_) platform::RaiseSubscriptOutOfRange();
  }
  bool Starts(const std::array<std::uint8_t, 4>& id) const {
    return std::equal(id.begin(), id.end(), data_);
  }
  std::uint8_t Byte(std::int64_t at) const {
    Require(at + 1);
    return data_[at];
  }
  Integer Integer16(std::int64_t at) const {
    Require(at + 2);
    return static_cast<Integer>(data_[at] | (data_[at + 1] << 8));
  }
  Long Long32(std::int64_t at) const {
    Require(at + 4);
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t{data_[at + k]} << (8 * k);
    return static_cast<Long>(v);
  }
  int Bit(std::int64_t bit) const { return (data_[bit >> 3] >> (bit & 7)) & 1; }

 private:
  const std::uint8_t* data_;
  std::int64_t readable_;
};

// Reads the pairs and the code section; returns the offset of the data section.
std::int64_t ReadCodes(const BlockReader& block, Integer value_count, CodeTable& codes) {
  for (Long pair = 0; pair < value_count; ++pair) {
    const std::int64_t at = kPairsOffset + 2 * std::int64_t{pair};
    codes[block.Byte(at)].Length = block.Byte(at + 1);
  }
  std::int64_t code_bits = 0;
  for (const BitCode& code : codes) code_bits += code.Length;
  const std::int64_t code_start = kPairsOffset + 2 * std::int64_t{value_count};
  if (code_bits > 0) block.Require(code_start + (code_bits + 7) / 8);
  std::int64_t bit = 8 * code_start;
  for (BitCode& code : codes) {
    for (int k = 0; k < code.Length; ++k, ++bit) {
      if (block.Bit(bit)) code.SetBit(k);
    }
  }
  return code_start + (code_bits + 7) / 8;
}

// Room for the decoded bytes: n, or fewer when the data section cannot hold n codes.
std::int64_t OutputCapacity(const CodeTable& codes, Long n, std::int64_t data_bytes) {
  int shortest = 0;
  for (const BitCode& code : codes) {
    if (code.Length > 0 && (shortest == 0 || code.Length < shortest)) shortest = code.Length;
  }
  if (shortest == 0) return 0;
  return std::min<std::int64_t>(n, 8 * data_bytes / shortest);
}

}  // namespace

// One decoding of a block, resumable at any byte: the header once its bytes are final, then
// the data section in stretches, with the poll step of the decoding pass after every byte
// whose 1-based position is a multiple of the interval.
class Decoding {
 public:
  enum class Form { kPending, kStored, kUnchanged, kCoded };

  // The block's length field says `buffer_len` bytes; `readable` of them exist, and
  // `past_array` tells that the array ends before the block does.
  Decoding(const std::uint8_t* data, Long buffer_len, std::int64_t readable, bool past_array)
      : data_(data), buffer_len_(buffer_len), readable_(readable), past_array_(past_array) {}

  // Decodes on with the first `available` bytes final. `step(percent)` runs each poll step
  // of the decoding pass; returns false when one stopped the decoding. Raises HuffmanDecode's
  // errors, except that a header not yet final is read again by a later call.
  template <class Step>
  bool Advance(std::int64_t available, Step&& step) {
    if (form_ == Form::kPending && !TryStart(available)) return true;
    if (form_ != Form::kCoded) return true;
    const std::int64_t stop = std::min(available, readable_);
    while (!complete_ && at_ < stop) {
      const std::int64_t poll_at = (at_ / kPassPollInterval + 1) * kPassPollInterval;
      const std::int64_t end = std::min(stop, poll_at);
      complete_ = decoder_->DecodeUntil(8 * end);
      checksum_ ^=
          XorBytes(out_.data() + summed_, static_cast<std::size_t>(decoder_->produced() - summed_));
      summed_ = decoder_->produced();
      at_ = end;
      if (!complete_ && end == poll_at && step(static_cast<double>(end) / buffer_len_ * 50 + 45)) {
        return false;
      }
    }
    return true;
  }

  // After the whole block went through Advance: the checksum pass. False when aborted.
  bool Finish(component::Poll& poll, Integer& status) {
    if (form_ != Form::kCoded) return true;
    // The next byte would be read past the array's end.
    if (!complete_ && past_array_) platform::RaiseSubscriptOutOfRange();
    out_.resize(static_cast<std::size_t>(decoder_->produced()));
    // The checksum was taken while decoding; its pass keeps its polls.
    const auto produced = static_cast<Long>(out_.size());
    const double produced_len = produced;
    const bool summed = component::RunPolled(
        produced, kPassPollInterval, poll, [](Long, Long) {},
        [&](Long i) { return i / produced_len * 50 + 5 + 45; });
    if (!summed) return false;
    // A block that ends before its n bytes are out has lost data, whatever the checksum says.
    if (checksum_ != stored_checksum_ || produced < n_) status = component::status::kChecksum;
    return true;
  }

  std::span<const std::uint8_t> Output(std::int64_t available) const {
    switch (form_) {
      case Form::kStored:
        return {data_ + 4, static_cast<std::size_t>(std::max<std::int64_t>(available - 4, 0))};
      case Form::kUnchanged:
        return {data_, static_cast<std::size_t>(available)};
      case Form::kCoded:
        return {out_.data(), static_cast<std::size_t>(decoder_->produced())};
      default:
        return {};
    }
  }

  void TakeOutput(std::vector<std::uint8_t>& buffer) {
    if (form_ == Form::kStored) {
      std::copy(buffer.begin() + 4, buffer.begin() + buffer_len_, buffer.begin());
      buffer.resize(static_cast<std::size_t>(buffer_len_) - 4);
    } else if (form_ == Form::kCoded) {
      buffer = std::move(out_);
    }
  }

 private:
  bool TryStart(std::int64_t available) {
    if (buffer_len_ < 4) platform::RaiseSubscriptOutOfRange();
    CodeTable codes;
    NodeTable nodes;
    Long node_count = 1;
    std::int64_t data_start = 0;
    try {
      const BlockReader block(data_, std::min(available, readable_));
      data_start = ReadHeader(block, codes, nodes, node_count);
    } catch (const RuntimeError&) {
      if (available < readable_) return false;
      throw;
    }
    if (form_ != Form::kCoded) return true;
    out_ = NewBuffer(static_cast<std::size_t>(OutputCapacity(codes, n_, readable_ - data_start)));
    decoder_.emplace(nodes, node_count, data_, readable_, 8 * data_start, out_.data(),
                     static_cast<std::int64_t>(out_.size()), n_);
    at_ = data_start;
    return true;
  }

  // Reads identification, header, pairs and code section and builds the tree; sets the form
  // and returns the offset of the data section.
  std::int64_t ReadHeader(const BlockReader& block, CodeTable& codes, NodeTable& nodes,
                          Long& node_count) {
    block.Require(4);
    if (block.Starts(kStoredId)) {
      if (past_array_) platform::RaiseSubscriptOutOfRange();
      form_ = Form::kStored;
      return 4;
    }
    if (!block.Starts(kCodedId)) RaiseNotHe3();
    const std::uint8_t stored_checksum = block.Byte(kChecksumOffset);
    const Long n = block.Long32(kLengthOffset);
    if (n == 0) {
      form_ = Form::kUnchanged;
      return 0;
    }
    if (n < 0) platform::RaiseSubscriptOutOfRange();
    const Integer value_count = block.Integer16(kValueCountOffset);
    const std::int64_t data_start = ReadCodes(block, value_count, codes);
    for (int v = 0; v < 256; ++v) {
      if (codes[v].Length > 0) {
        InsertCode(nodes, node_count, static_cast<std::uint8_t>(v), codes[v]);
      }
    }
    // Only a negative value count puts the data section before the block's start.
    if (data_start < 0) platform::RaiseSubscriptOutOfRange();
    stored_checksum_ = stored_checksum;
    n_ = n;
    form_ = Form::kCoded;
    return data_start;
  }

  const std::uint8_t* data_;
  Long buffer_len_;
  std::int64_t readable_;
  bool past_array_;
  Form form_ = Form::kPending;
  std::uint8_t stored_checksum_ = 0;
  Long n_ = 0;
  std::vector<std::uint8_t> out_;
  std::optional<DataDecoder> decoder_;
  std::int64_t at_ = 0;
  std::int64_t summed_ = 0;
  std::uint8_t checksum_ = 0;
  bool complete_ = false;
};

void HuffmanDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, component::Poll& poll,
                   Integer& status) {
  const auto size = static_cast<std::int64_t>(buffer.size());
  Decoding decoding(buffer.data(), buffer_len, std::clamp<std::int64_t>(buffer_len, 0, size),
                    buffer_len > size);
  const bool decoded = decoding.Advance(size, [&](double percent) { return poll.Step(percent); });
  if (!decoded || !decoding.Finish(poll, status)) return;
  decoding.TakeOutput(buffer);
}

StreamDecoder::StreamDecoder(const std::uint8_t* block, Long block_len)
    : decoding_(std::make_unique<Decoding>(block, block_len, std::max<Long>(block_len, 0), false)),
      block_len_(block_len) {}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::Advance(std::int64_t final_bytes) {
  final_bytes_ = std::min<std::int64_t>(final_bytes, std::max<Long>(block_len_, 0));
  if (held_error_) return;
  try {
    decoding_->Advance(final_bytes_, [&](double percent) {
      held_polls_.push_back(percent);
      return false;
    });
  } catch (...) {
    held_error_ = std::current_exception();
  }
}

bool StreamDecoder::Finish(component::Poll& poll, Integer& status) {
  Advance(std::max<Long>(block_len_, 0));
  for (double percent : held_polls_) {
    if (poll.Step(percent)) return false;
  }
  if (held_error_) std::rethrow_exception(held_error_);
  return decoding_->Finish(poll, status);
}

std::span<const std::uint8_t> StreamDecoder::Output() const {
  return decoding_->Output(final_bytes_);
}

void StreamDecoder::TakeOutput(std::vector<std::uint8_t>& buffer) {
  decoding_->TakeOutput(buffer);
}

}  // namespace skarnel::he3
