#include <algorithm>
#include <cstdint>
#include <vector>

#include "component/poll.hpp"
#include "component/status.hpp"
#include "compress/he3.hpp"
#include "compress/he3_bits.hpp"
#include "compress/he3_buffer.hpp"
#include "compress/he3_data_decoder.hpp"
#include "compress/he3_format.hpp"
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

// The block as far as it can be read: its first BufferLen bytes, or fewer where the array
// ends first. Reading past that raises subscript out of range.
class BlockReader {
 public:
  BlockReader(const std::vector<std::uint8_t>& buffer, Long buffer_len)
      : data_(buffer.data()),
        readable_(
            std::clamp<std::int64_t>(buffer_len, 0, static_cast<std::int64_t>(buffer.size()))) {}

  const std::uint8_t* data() const { return data_; }
  std::int64_t readable() const { return readable_; }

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

struct DecodedData {
  bool aborted = false;
  std::uint8_t checksum = 0;
};

// Decodes the data section into `out` (sized by OutputCapacity, cut to what came out),
// polling after every byte whose 1-based position is a multiple of the interval. The
// checksum is taken from each piece while it is fresh in the cache.
DecodedData DecodeData(const BlockReader& block, Long buffer_len, bool block_past_array,
                       const NodeTable& nodes, Long node_count, std::int64_t data_start, Long n,
                       std::vector<std::uint8_t>& out, component::Poll& poll) {
  const std::int64_t stop = block.readable();
  DataDecoder decoder(nodes, node_count, block.data(), stop, 8 * data_start, out.data(),
                      static_cast<std::int64_t>(out.size()), n);
  DecodedData result;
  std::int64_t summed_to = 0;
  bool complete = false;
  for (std::int64_t at = data_start; at < stop && !complete;) {
    const std::int64_t poll_at = (at / kPassPollInterval + 1) * kPassPollInterval;
    const std::int64_t chunk_end = std::min(stop, poll_at);
    complete = decoder.DecodeUntil(8 * chunk_end);
    result.checksum ^=
        XorBytes(out.data() + summed_to, static_cast<std::size_t>(decoder.produced() - summed_to));
    summed_to = decoder.produced();
    if (!complete && chunk_end == poll_at &&
        poll.Step(static_cast<double>(chunk_end) / buffer_len * 50 + 45)) {
      result.aborted = true;
      return result;
    }
    at = chunk_end;
  }
  // The next byte would be read past the array's end.
  if (!complete && block_past_array) platform::RaiseSubscriptOutOfRange();
  out.resize(static_cast<std::size_t>(decoder.produced()));
  return result;
}

}  // namespace

void HuffmanDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, component::Poll& poll,
                   Integer& status) {
  const BlockReader block(buffer, buffer_len);
  if (buffer_len < 4) platform::RaiseSubscriptOutOfRange();
  block.Require(4);
  const bool block_past_array = static_cast<std::size_t>(buffer_len) > buffer.size();
  if (block.Starts(kStoredId)) {
    if (block_past_array) platform::RaiseSubscriptOutOfRange();
    std::copy(buffer.begin() + 4, buffer.begin() + buffer_len, buffer.begin());
    buffer.resize(static_cast<std::size_t>(buffer_len) - 4);
    return;
  }
  if (!block.Starts(kCodedId)) RaiseNotHe3();

  const std::uint8_t stored_checksum = block.Byte(kChecksumOffset);
  const Long n = block.Long32(kLengthOffset);
  if (n == 0) return;
  if (n < 0) platform::RaiseSubscriptOutOfRange();
  const Integer value_count = block.Integer16(kValueCountOffset);

  CodeTable codes;
  const std::int64_t data_start = ReadCodes(block, value_count, codes);
  NodeTable nodes;
  Long node_count = 1;
  for (int v = 0; v < 256; ++v) {
    if (codes[v].Length > 0) InsertCode(nodes, node_count, static_cast<std::uint8_t>(v), codes[v]);
  }
  // Only a negative value count puts the data section before the block's start.
  if (data_start < 0) platform::RaiseSubscriptOutOfRange();

  std::vector<std::uint8_t> out =
      NewBuffer(static_cast<std::size_t>(OutputCapacity(codes, n, block.readable() - data_start)));
  const DecodedData data =
      DecodeData(block, buffer_len, block_past_array, nodes, node_count, data_start, n, out, poll);
  if (data.aborted) return;

  // The checksum pass: taken while decoding, it keeps its polls.
  const auto produced = static_cast<Long>(out.size());
  const double produced_len = produced;
  const bool summed = component::RunPolled(
      produced, kPassPollInterval, poll, [](Long, Long) {},
      [&](Long i) { return i / produced_len * 50 + 5 + 45; });
  if (!summed) return;
  // A block that ends before its n bytes are out has lost data, whatever the checksum says.
  if (data.checksum != stored_checksum || produced < n) status = component::status::kChecksum;
  buffer = std::move(out);
}

}  // namespace skarnel::he3
