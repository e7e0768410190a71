#include "compress/he3_data_decoder.hpp"

#include <algorithm>

#include "compress/he3_bits.hpp"
#include "platform/errors.hpp"

namespace skarnel::he3 {

DataDecoder::DataDecoder(const NodeTable& nodes, Long node_count, const std::uint8_t* block,
                         std::int64_t readable, std::int64_t first_bit, std::uint8_t* out,
                         std::int64_t capacity, std::int64_t target)
    : block_(block),
      fast_limit_(8 * (readable - 8)),
      out_(out),
      capacity_(capacity),
      target_(target),
      bit_(first_bit) {
  for (int i = 0; i < kNodeTableSize; ++i) {
    const bool used = i < node_count;
    child_[i] = {used ? nodes[i].ZeroChild : Integer{-1}, used ? nodes[i].OneChild : Integer{-1}};
    symbol_[i] = used ? nodes[i].Symbol : Integer{-1};
  }
  BuildTables();
}

void DataDecoder::MoveInput(const std::uint8_t* block, std::int64_t readable,
                            std::int64_t first_bit) {
  block_ = block;
  fast_limit_ = 8 * (readable - 8);
  bit_ = first_bit;
}

void DataDecoder::MoveOutput(std::uint8_t* out, std::int64_t capacity) {
  moved_out_ += count_;
  target_ -= count_;
  count_ = 0;
  out_ = out;
  capacity_ = capacity;
}

// Marks every table index that starts with the path to a node with a byte value; the
// children below such a node are never reached, since decoding returns to the root there.
void DataDecoder::FillSingle(std::vector<std::uint16_t>& single, int node, int depth,
                             std::uint32_t code) {
  for (int b = 0; b < 2; ++b) {
    const int child = child_[node][b];
    if (child < 0) continue;
    const std::uint32_t path = code | (static_cast<std::uint32_t>(b) << depth);
    if (symbol_[child] >= 0) {
      const auto entry = static_cast<std::uint16_t>(symbol_[child] | ((depth + 1) << 8));
      for (std::uint32_t x = path; x < single.size(); x += 1u << (depth + 1)) single[x] = entry;
    } else if (depth + 1 < kTableBits) {
      FillSingle(single, child, depth + 1, path);
    }
  }
}

void DataDecoder::BuildTables() {
  std::vector<std::uint16_t> single(std::size_t{1} << kTableBits, 0);
  FillSingle(single, 0, 0, 0);
  whole_bytes_ = std::all_of(single.begin(), single.end(),
                             [](std::uint16_t entry) { return (entry >> 8) == 8; });
  for (int b = 0; b < 256; ++b) byte_map_[b] = static_cast<std::uint8_t>(single[b]);
  table_.assign(single.size(), 0);
  for (std::uint32_t x = 0; x < single.size(); ++x) {
    std::uint32_t bytes = 0;
    int count = 0;
    int used = 0;
    while (count < kCodesPerEntry) {
      const std::uint16_t next = single[x >> used];
      const int length = next >> 8;
      if (next == 0 || used + length > kTableBits) break;
      bytes |= static_cast<std::uint32_t>(next & 0xFF) << (8 * count);
      ++count;
      used += length;
    }
    if (count > 0) table_[x] = (bytes << 8) | (count << 6) | used;
  }
}

// With every code one whole byte, decoding stays on byte boundaries and at the root.
bool DataDecoder::DecodeWholeBytes(std::int64_t end_bit) {
  const std::int64_t first = bit_ >> 3;
  const std::int64_t n =
      std::min(std::max<std::int64_t>((end_bit >> 3) - first, 0), target_ - count_);
  MapBytes(block_ + first, static_cast<std::size_t>(n), byte_map_, out_ + count_);
  count_ += n;
  bit_ += 8 * n;
  return count_ == target_;
}

bool DataDecoder::DecodeUntil(std::int64_t end_bit) {
  if (whole_bytes_) return DecodeWholeBytes(end_bit);
  // Locals, so that stores through the output do not force reloads.
  const std::uint8_t* const block = block_;
  std::uint8_t* const out = out_;
  const std::uint32_t* const table = table_.data();
  const std::int64_t capacity = capacity_;
  constexpr std::uint64_t kMask = (1u << kTableBits) - 1;
  constexpr int kMostBytes = kLookupsPerLoad * kCodesPerEntry;
  const std::int64_t fast_end = std::min(end_bit - kLookupsPerLoad * kTableBits, fast_limit_);
  std::int64_t bit = bit_;
  std::int64_t count = count_;
  int node = node_;

  for (;;) {
    while (node == 0 && bit <= fast_end && count + kMostBytes + 1 <= capacity) {
      std::uint64_t window = Load64(block + (bit >> 3)) >> (bit & 7);
      int lookup = 0;
      for (; lookup < kLookupsPerLoad; ++lookup) {
        const std::uint32_t entry = table[window & kMask];
        if (entry == 0) break;
        Store32(out + count, entry >> 8);
        count += (entry >> 6) & 3;
        window >>= entry & 63;
        bit += entry & 63;
      }
      if (lookup < kLookupsPerLoad) break;
    }
    if (bit >= end_bit) break;
    // One code, or its part before end_bit, one bit at a time.
    do {
      const int b = (block[bit >> 3] >> (bit & 7)) & 1;
      const int child = child_[node][b];
      if (child < 0) platform::RaiseSubscriptOutOfRange();
      ++bit;
      const int symbol = symbol_[child];
      if (symbol < 0) {
        node = child;
        continue;
      }
      out[count++] = static_cast<std::uint8_t>(symbol);
      node = 0;
      if (count == target_) {
        bit_ = bit;
        count_ = count;
        node_ = node;
        return true;
      }
    } while (node != 0 && bit < end_bit);
  }
  bit_ = bit;
  count_ = count;
  node_ = node;
  return false;
}

}  // namespace skarnel::he3
