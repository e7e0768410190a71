#include "compress/he3_data_decoder.hpp"

#include <algorithm>

#include "compress/he3_bits.hpp"
#include "platform/errors.hpp"

namespace skarnel::he3 {

DataDecoder::DataDecoder(const NodeTable& nodes, Long node_count, const std::uint8_t* block,
                         std::int64_t readable, std::int64_t first_bit, std::uint8_t* out,
                         std::int64_t capacity, std::int64_t target)
    : block_(block),
      readable_(readable),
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

// Table lookups from `bit` (a code boundary) while they stay clear of end_bit, of the
// readable bytes and of the output's end; stops early at an entry of 0. Loads reach at most
// two bytes past end_bit's byte, so bytes that are not yet final are never read further.
//
// The bit buffer holds the stream bits [8 * (p - block) - avail, 8 * (p - block)) in its
// low `avail` bits; the bits above them are the stream's next bits or 0, so a refill can OR
// the next 8 bytes in at `avail` (the refill scheme of branchless bit readers).
void DataDecoder::DecodeByTable(std::int64_t end_bit, std::int64_t& bit,
                                std::int64_t& count) const {
  constexpr std::uint64_t kMask = (1u << kTableBits) - 1;
  constexpr int kMostBits = kLookupsPerRefill * kTableBits;
  constexpr int kMostBytes = kLookupsPerRefill * kCodesPerEntry;
  const std::uint8_t* const block = block_;
  const std::uint32_t* const table = table_.data();
  // A load at p reads bytes p to p + 7.
  const std::int64_t load_end = std::min(readable_, (end_bit >> 3) + 2) - 8;
  const std::int64_t bit_end = end_bit - kMostBits;
  // Four stores of four bytes after at most 12 bytes.
  const std::int64_t out_end = capacity_ - kMostBytes - 1;
  if (bit > bit_end || (bit >> 3) > load_end || count > out_end) return;

  const std::uint8_t* p = block + (bit >> 3);
  std::uint64_t bits = Load64(p) >> (bit & 7);
  auto avail = static_cast<unsigned>(64 - (bit & 7));
  p += 8;
  std::uint8_t* const out = out_;
  std::uint8_t* o = out + count;
  for (;;) {
    std::uint32_t entry = 0;
    for (int lookup = 0; lookup < kLookupsPerRefill; ++lookup) {
      entry = table[bits & kMask];
      Store32(o, entry >> 8);
      o += (entry >> 6) & 3;
      bits >>= entry & 63;
      avail -= entry & 63;
    }
    // An entry of 0 repeats itself to the group's end.
    if (entry == 0 || o - out > out_end || p - block > load_end ||
        8 * (p - block) - avail > bit_end) {
      break;
    }
    bits |= Load64(p) << avail;
    p += (63 - avail) >> 3;
    avail |= 56;
  }
  bit = 8 * (p - block) - avail;
  count = o - out;
}

bool DataDecoder::DecodeUntil(std::int64_t end_bit) {
  if (whole_bytes_) return DecodeWholeBytes(end_bit);
  const std::uint8_t* const block = block_;
  std::uint8_t* const out = out_;
  std::int64_t bit = bit_;
  std::int64_t count = count_;
  int node = node_;

  for (;;) {
    if (node == 0) DecodeByTable(end_bit, bit, count);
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
