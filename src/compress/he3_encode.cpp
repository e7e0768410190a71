/*
 * Encodes an input in two reads: the first counts its bytes and settles codes, form and exact
 * block length, the second makes the block through windows that the caller supplies. Count leaves
 * its results in a Plan, which stored, block_length and Encode use without a check, so Count must
 * have returned true before them. HuffmanEncode runs the same encoder over a vector and leaves
 * that vector as it was when a poll step aborts.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "compress/he3.hpp"
#include "compress/he3_bits.hpp"
#include "compress/he3_buffer.hpp"
#include "compress/he3_data_coder.hpp"
#include "compress/he3_format.hpp"
#include "compress/he3_histogram.hpp"
#include "compress/he3_stream.hpp"
#include "compress/he3_tree.hpp"
#include "engine/poll.hpp"
#include "engine/progress.hpp"
#include "platform/checked.hpp"
#include "platform/errors.hpp"

namespace skarnel::compress {

namespace {

// From this input size on, counting and coding go two bytes to a table lookup.
constexpr Long kPairTablesFrom = 64 * 1024;

// Drops what lies past buffer_len, then shifts the rest up behind the identification. The encoder
// must be done reading, since its source views this same vector.
void WriteStoredForm(std::vector<std::uint8_t>& buffer, Long buffer_len) {
  buffer.resize(static_cast<std::size_t>(buffer_len));
  buffer.insert(buffer.begin(), kStoredId.begin(), kStoredId.end());
}

// Least significant byte first, whatever the host's order: 300 is 0x12C and gives 2C 01 00 00.
void WriteLong(std::uint8_t* p, Long v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(u >> (8 * k));
}

}  // namespace

struct StreamEncoder::Plan {
  explicit Plan(bool pair_tables) : pair_tables(pair_tables), histogram(pair_tables) {}

  bool pair_tables;
  Histogram histogram;
  std::array<Long, 256> frequency{};
  CodeTable codes;
  int leaves = 0;
  unsigned longest = 0;
  std::size_t code_bytes = 0;
  Long data_bytes = 0;
  bool stored = false;

  // The offset of the data section: two values with 1-bit codes give 11 + 2 * 2 + 1 = 16.
  std::size_t HeadLength() const { return kPairsOffset + 2 * std::size_t(leaves) + code_bytes; }
};

StreamEncoder::StreamEncoder(Long length, engine::ByteSource& input)
    : length_(length), input_(input) {}

StreamEncoder::~StreamEncoder() = default;

bool StreamEncoder::Count(engine::Poll& poll) {
  plan_ = std::make_unique<Plan>(length_ >= kPairTablesFrom);
  Plan& plan = *plan_;
  const double len = length_;
  const bool counted = engine::RunPolled(
      length_, kCountingPollInterval, poll,
      [&](Long first, Long n) {
        input_.Read(first, n, [&](std::span<const std::uint8_t> piece) {
          plan.histogram.Add(piece.data(), static_cast<Long>(piece.size()));
        });
      },
      [&](Long i) { return engine::progress::kCounting.At(i / len); });
  if (!counted) return false;
  plan.frequency = plan.histogram.Counts();

  NodeTable nodes;
  const BuiltTree tree = BuildTree(plan.frequency, nodes);
  AssignCodes(nodes, static_cast<Integer>(tree.root), BitCode{}, plan.codes);
  plan.leaves = tree.leaves;

  // 64 bits wide, because counts times code lengths can pass the range of Long before ToLong
  // checks the total. Values that do not occur have length 0 and add nothing.
  std::int64_t data_bits = 0;
  std::int64_t code_bits = 0;
  for (int v = 0; v < 256; ++v) {
    data_bits += std::int64_t{plan.frequency[v]} * plan.codes[v].Length;
    code_bits += plan.codes[v].Length;
    plan.longest = std::max<unsigned>(plan.longest, plan.codes[v].Length);
  }
  plan.data_bytes = platform::ToLong(data_bits) / 8 + (data_bits % 8 != 0 ? 1 : 0);
  plan.code_bytes = static_cast<std::size_t>((code_bits + 7) / 8);
  // One distinct value makes the root a leaf with an empty code, so there are no data bytes and
  // the input is stored. Otherwise the data section alone is weighed against the input, without
  // the head: "ab" needs 1 data byte against 2 and is coded, in 16 + 1 = 17 bytes.
  plan.stored = plan.data_bytes == 0 || plan.data_bytes > length_;
  return true;
}

bool StreamEncoder::stored() const {
  return plan_->stored;
}

std::int64_t StreamEncoder::block_length() const {
  if (plan_->stored) return std::int64_t{length_} + 4;
  return static_cast<std::int64_t>(plan_->HeadLength()) + plan_->data_bytes;
}

bool StreamEncoder::Encode(engine::Poll& poll, std::span<std::uint8_t> window,
                           const BlockPieces& out) {
  const Plan& plan = *plan_;
  std::uint8_t* begin = window.data();
  std::uint8_t* end = begin + window.size();
  std::int64_t made = 0;
  // Hands the window's first bytes on and goes on in the window given back.
  auto hand_on = [&](std::uint8_t* filled) {
    made += filled - begin;
    // From here on the old window belongs to the receiver. Whoever calls hand_on must also move
    // its own write position, `at` or the coder's.
    window = out({begin, filled});
    begin = window.data();
    end = begin + window.size();
  };
  if (plan.stored) {
    // No more polls: the stored form is the identification and the input as it is.
    std::copy(kStoredId.begin(), kStoredId.end(), begin);
    std::uint8_t* at = begin + kStoredId.size();
    input_.Read(0, length_, [&](std::span<const std::uint8_t> piece) {
      const std::uint8_t* p = piece.data();
      auto m = static_cast<Long>(piece.size());
      while (m > 0) {
        // A full window is kept until another byte needs room, so the last hand_on always has
        // something to give.
        if (at == end) {
          hand_on(at);
          at = begin;
        }
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(m), end - at);
        at = std::copy_n(p, n, at);
        p += n;
        m -= static_cast<Long>(n);
      }
    });
    hand_on(at);
    return true;
  }

  const double len = length_;
  // The checksum was taken while counting; its pass keeps its polls.
  const bool summed = engine::RunPolled(
      length_, kPassPollInterval, poll, [](Long, Long) {},
      [&](Long i) { return engine::progress::kCountedChecksum.At(i / len); });
  if (!summed) return false;

  std::copy(kCodedId.begin(), kCodedId.end(), begin);
  begin[kChecksumOffset] = plan.histogram.Xor();
  WriteLong(begin + kLengthOffset, length_);
  begin[kValueCountOffset] = static_cast<std::uint8_t>(plan.leaves);
  begin[kValueCountOffset + 1] = static_cast<std::uint8_t>(plan.leaves >> 8);
  std::uint8_t* pair = begin + kPairsOffset;
  for (int v = 0; v < 256; ++v) {
    if (plan.codes[v].Length == 0) continue;
    *pair++ = static_cast<std::uint8_t>(v);
    *pair++ = plan.codes[v].Length;
  }
  std::uint8_t* const code_end = begin + plan.HeadLength();
  BitWriter code_writer(pair, code_end);
  // Codes follow in the same ascending order of values as the pairs, which ties each code to its
  // value. Bits[0] holds a whole code: depth d needs a total count of at least the Fibonacci
  // number F(d + 2), and F(47) exceeds 2^31 - 1, so codes stay within 44 bits.
  for (const BitCode& code : plan.codes) {
    if (code.Length > 0) code_writer.Put(code.Bits[0], code.Length);
  }
  code_writer.Finish();

  // A window smaller than the block is handed on whenever the next piece might not fit.
  const bool bounded = static_cast<std::int64_t>(window.size()) < block_length();
  DataCoder coder(plan.codes, plan.pair_tables, code_end, end);
  auto make_room = [&](Long n) {
    const auto room = static_cast<std::size_t>(end - coder.out());
    // Reckons with the longest code for every byte: 10000 bytes at 44 bits take 55000 + 16 bytes,
    // which a 64 KiB window still holds. Larger pieces would need a larger window, as room is made
    // just once per piece.
    if (!bounded || room >= (std::size_t(n) * plan.longest + 7) / 8 + 16) return;
    hand_on(coder.out());
    coder.MoveOutput(begin, end);
  };
  const bool coded = engine::RunPolled(
      length_, kPassPollInterval, poll,
      [&](Long first, Long n) {
        input_.Read(first, n, [&](std::span<const std::uint8_t> piece) {
          const auto m = static_cast<Long>(piece.size());
          make_room(m);
          if (!coder.Put(piece.data(), m)) platform::RaiseSourceChanged();
        });
      },
      [&](Long i) { return engine::progress::kCoding.At(i / len); });
  if (!coded) return false;
  if (!coder.Finish()) platform::RaiseSourceChanged();
  hand_on(coder.out());
  // Codes of other lengths than those counted leave the block short or long.
  if (made != block_length()) platform::RaiseSourceChanged();
  return true;
}

void HuffmanEncode(std::vector<std::uint8_t>& buffer, Long buffer_len, engine::Poll& poll) {
  if (buffer_len == 0) {
    buffer.assign(kStoredId.begin(), kStoredId.end());
    return;
  }
  if (buffer_len < 0) platform::RaiseSubscriptOutOfRange();
  // If the vector is shorter than buffer_len, the source ends early and the counting pass raises
  // subscript out of range on reaching past it.
  const auto available =
      static_cast<Long>(std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(buffer_len)));
  engine::BufferSource input({buffer.data(), static_cast<std::size_t>(available)});
  StreamEncoder encoder(buffer_len, input);
  if (!encoder.Count(poll)) return;
  if (encoder.stored()) {
    WriteStoredForm(buffer, buffer_len);
    return;
  }
  // A vector of its own, because `buffer` is still being read. As the window spans the whole
  // block, it is handed on once, at the end.
  std::vector<std::uint8_t> block = NewBuffer(static_cast<std::size_t>(encoder.block_length()));
  if (!encoder.Encode(poll, block, [&](std::span<std::uint8_t>) { return std::span(block); })) {
    return;
  }
  buffer = std::move(block);
}

}  // namespace skarnel::compress
