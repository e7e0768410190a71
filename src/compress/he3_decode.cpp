#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "compress/he3.hpp"
#include "compress/he3_bits.hpp"
#include "compress/he3_buffer.hpp"
#include "compress/he3_data_decoder.hpp"
#include "compress/he3_format.hpp"
#include "compress/he3_stream.hpp"
#include "compress/he3_tree.hpp"
#include "engine/poll.hpp"
#include "engine/progress.hpp"
#include "engine/status.hpp"
#include "platform/errors.hpp"
#include "skarnel/error.hpp"

namespace skarnel::compress {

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
// The length of the shortest code; 0 when there is none.
int ShortestCode(const CodeTable& codes) {
  int shortest = 0;
  for (const BitCode& code : codes) {
    if (code.Length > 0 && (shortest == 0 || code.Length < shortest)) shortest = code.Length;
  }
  return shortest;
}

std::int64_t OutputCapacity(const CodeTable& codes, Long n, std::int64_t data_bytes) {
  const int shortest = ShortestCode(codes);
  if (shortest == 0) return 0;
  return std::min<std::int64_t>(n, 8 * data_bytes / shortest);
}

}  // namespace

// One decoding of a block, resumable at any byte: the header once its bytes are all there,
// then the data section stretch by stretch, with the poll step of the decoding pass after
// every byte whose 1-based position is a multiple of the interval. Without `emit` the content
// is kept whole for TakeOutput; with it, the content goes to `emit` through a bounded window.
class Decoding {
 public:
  enum class Form { kPending, kStored, kUnchanged, kCoded };

  // The block's length field says `buffer_len` bytes; `readable` of them exist, and
  // `past_array` tells that the array ends before the block does.
  Decoding(Long buffer_len, std::int64_t readable, bool past_array, engine::ByteSink emit)
      : buffer_len_(buffer_len),
        readable_(readable),
        past_array_(past_array),
        emit_(std::move(emit)) {}

  // Decodes the block's next bytes. `step(percent)` runs each poll step of the decoding pass;
  // returns false when one stopped the decoding. Raises HuffmanDecode's errors; a header not
  // yet whole is kept and read again with the next bytes.
  template <class Step>
  bool Feed(std::span<const std::uint8_t> bytes, Step&& step) {
    const std::int64_t begin = received_;
    received_ += static_cast<std::int64_t>(bytes.size());
    if (form_ != Form::kPending) return Continue(bytes, begin, step);
    std::span<const std::uint8_t> view = bytes;
    if (!header_.empty()) {
      header_.insert(header_.end(), bytes.begin(), bytes.end());
      view = header_;
    }
    if (!TryStart(view)) {
      if (header_.empty()) header_.assign(bytes.begin(), bytes.end());
      return true;
    }
    const bool going = Continue(view, 0, step);
    header_ = {};
    return going;
  }

  // After the whole block went through Feed: the checksum pass. False when aborted.
  bool Finish(engine::Poll& poll, Integer& status) {
    if (form_ == Form::kPending) TryStart(header_);
    if (form_ != Form::kCoded) return true;
    // The next byte would be read past the array's end.
    if (!complete_ && past_array_) platform::RaiseSubscriptOutOfRange();
    if (emit_) {
      Flush();
    } else {
      out_.resize(static_cast<std::size_t>(decoder_->produced()));
    }
    // The checksum was taken while decoding; its pass keeps its polls.
    const auto produced = static_cast<Long>(decoder_->produced());
    const double produced_len = produced;
    const bool summed = engine::RunPolled(
        produced, kPassPollInterval, poll, [](Long, Long) {},
        [&](Long i) { return engine::progress::kDecodedChecksum.At(i / produced_len); });
    if (!summed) return false;
    // A block that ends before its n bytes are out has lost data, whatever the checksum says.
    if (checksum_ != stored_checksum_ || produced < n_) status = engine::status::kChecksum;
    return true;
  }

  // After a completed Finish without `emit`: replaces `buffer`, the vector that holds the
  // whole block, by the content.
  void TakeOutput(std::vector<std::uint8_t>& buffer) {
    if (form_ == Form::kStored) {
      std::copy(buffer.begin() + 4, buffer.begin() + buffer_len_, buffer.begin());
      buffer.resize(static_cast<std::size_t>(buffer_len_) - 4);
    } else if (form_ == Form::kCoded) {
      buffer = std::move(out_);
    }
  }

 private:
  // The longest header a block can ask for: 32767 pairs and 256 codes of 255 bits.
  static constexpr std::size_t kHeaderReach = kPairsOffset + 2 * 32767 + 256 * kMaxCodeLength / 8;
  // The output window of a streamed decoding.
  static constexpr std::size_t kOutWindow = std::size_t{1} << 20;

  // Reads the header from `view`, the block's first bytes; false when it needs more of them.
  bool TryStart(std::span<const std::uint8_t> view) {
    if (buffer_len_ < 4) platform::RaiseSubscriptOutOfRange();
    CodeTable codes;
    NodeTable nodes;
    Long node_count = 1;
    std::int64_t data_start = 0;
    const auto readable = std::min(static_cast<std::int64_t>(view.size()), readable_);
    try {
      data_start = ReadHeader(BlockReader(view.data(), readable), codes, nodes, node_count);
    } catch (const RuntimeError&) {
      if (received_ < readable_ && view.size() < kHeaderReach) return false;
      throw;
    }
    if (form_ != Form::kCoded) return true;
    std::int64_t capacity = OutputCapacity(codes, n_, readable_ - data_start);
    if (emit_) capacity = std::min<std::int64_t>(capacity, kOutWindow);
    out_ = NewBuffer(static_cast<std::size_t>(capacity));
    decoder_.emplace(nodes, node_count, view.data(), readable, 8 * data_start, out_.data(),
                     capacity, n_);
    shortest_ = ShortestCode(codes);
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

  // Goes on with `bytes`, which start at offset `begin` of the block.
  template <class Step>
  bool Continue(std::span<const std::uint8_t> bytes, std::int64_t begin, Step&& step) {
    const std::int64_t stop = std::min(begin + static_cast<std::int64_t>(bytes.size()), readable_);
    if (form_ != Form::kCoded) {
      const std::int64_t first = std::max<std::int64_t>(form_ == Form::kStored ? 4 : 0, begin);
      if (emit_ && first < stop) emit_(bytes.subspan(first - begin, stop - first));
      return true;
    }
    if (complete_ || at_ >= stop) return true;
    decoder_->MoveInput(bytes.data(), stop - begin, 8 * (at_ - begin));
    while (!complete_ && at_ < stop) {
      const std::int64_t poll_at = (at_ / kPassPollInterval + 1) * kPassPollInterval;
      const std::int64_t end = std::min(stop, poll_at);
      if (emit_) MakeRoom(end - at_);
      complete_ = decoder_->DecodeUntil(8 * (end - begin));
      const std::int64_t produced = decoder_->produced();
      checksum_ ^= XorBytes(out_.data() + (summed_ - window_start_),
                            static_cast<std::size_t>(produced - summed_));
      summed_ = produced;
      at_ = end;
      if (!complete_ && end == poll_at &&
          step(engine::progress::kDecoding.At(static_cast<double>(end) / buffer_len_))) {
        return false;
      }
    }
    if (emit_) Flush();
    return true;
  }

  // Makes room in the output window for the codes that `bytes` data bytes can hold. Without
  // codes nothing decodes: the first step into the tree fails.
  void MakeRoom(std::int64_t bytes) {
    if (shortest_ == 0) return;
    const std::int64_t needed = 8 * bytes / shortest_ + 16;
    const std::int64_t used = decoder_->produced() - window_start_;
    if (static_cast<std::int64_t>(out_.size()) - used < needed) Flush();
  }

  // Hands the output window's bytes on and starts it afresh.
  void Flush() {
    const std::int64_t produced = decoder_->produced();
    if (produced > window_start_) {
      emit_({out_.data(), static_cast<std::size_t>(produced - window_start_)});
    }
    window_start_ = produced;
    decoder_->MoveOutput(
        out_.data(), std::min<std::int64_t>(static_cast<std::int64_t>(out_.size()), n_ - produced));
  }

  Long buffer_len_;
  std::int64_t readable_;
  bool past_array_;
  engine::ByteSink emit_;
  Form form_ = Form::kPending;
  std::vector<std::uint8_t> header_;  // the block's first bytes while its header is not whole
  std::int64_t received_ = 0;
  std::uint8_t stored_checksum_ = 0;
  Long n_ = 0;
  int shortest_ = 0;
  std::vector<std::uint8_t> out_;
  std::int64_t window_start_ = 0;  // the count of bytes produced before out_[0]
  std::optional<DataDecoder> decoder_;
  std::int64_t at_ = 0;
  std::int64_t summed_ = 0;
  std::uint8_t checksum_ = 0;
  bool complete_ = false;
};

void HuffmanDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, engine::Poll& poll,
                   Integer& status) {
  const auto size = static_cast<std::int64_t>(buffer.size());
  Decoding decoding(buffer_len, std::clamp<std::int64_t>(buffer_len, 0, size), buffer_len > size,
                    nullptr);
  const bool decoded = decoding.Feed(buffer, [&](double percent) { return poll.Step(percent); });
  if (!decoded || !decoding.Finish(poll, status)) return;
  decoding.TakeOutput(buffer);
}

StreamDecoder::StreamDecoder(Long block_len, engine::ByteSink content)
    : decoding_(std::make_unique<Decoding>(block_len, std::max<Long>(block_len, 0), false,
                                           std::move(content))) {}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::Feed(std::span<const std::uint8_t> stretch) {
  if (held_error_) return;
  try {
    decoding_->Feed(stretch, [&](double percent) {
      held_polls_.push_back(percent);
      return false;
    });
  } catch (...) {
    held_error_ = std::current_exception();
  }
}

bool StreamDecoder::Finish(engine::Poll& poll, Integer& status) {
  for (double percent : held_polls_) {
    if (poll.Step(percent)) return false;
  }
  if (held_error_) std::rethrow_exception(held_error_);
  return decoding_->Finish(poll, status);
}

}  // namespace skarnel::compress
