#include "compress/he3_data_decoder.hpp"

#include <algorithm>

#include "compress/he3_bits.hpp"
#include "platform/errors.hpp"

namespace skarnel::compress {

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
  if (target >= kTableFrom) BuildTables();
}

void DataDecoder::MoveInput(const std::uint8_t* block, std::int64_t readable,
                            std::int64_t first_bit) {
  block_ = block;
  readable_ = readable;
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

// A reader of the data section at a code boundary, with its output.
//
// The bit buffer holds the stream bits [8 * (p - block) - avail, 8 * (p - block)) in its
// low `avail` bits; the bits above them are the stream's next bits or 0, so a refill can OR
// the next 8 bytes in at `avail` (the refill scheme of branchless bit readers). After each
// refill it holds at least 56 bits, enough for the lookups of one group.
struct DataDecoder::Lane {
  Lane(const std::uint8_t* block, std::int64_t bit, std::uint8_t* out)
      : p(block + (bit >> 3) + 7),
        bits(Load64(block + (bit >> 3)) >> (bit & 7)),
        avail(56 - static_cast<unsigned>(bit & 7)),
        o(out) {}

  std::int64_t Bit(const std::uint8_t* block) const { return 8 * (p - block) - avail; }

  bool CanGroup(const std::uint8_t* block, const std::uint8_t* out, const Limits& limits) const {
    return p - block <= limits.load_end && Bit(block) <= limits.bit_end &&
           o - out <= limits.out_end;
  }

  // A refill, then kLookupsPerRefill lookups; returns the last entry. An entry of 0
  // changes nothing and so repeats itself to the group's end.
  std::uint32_t Group(const std::uint32_t* table) {
    constexpr std::uint64_t kMask = (1u << kTableBits) - 1;
    bits |= Load64(p) << avail;
    p += (63 - avail) >> 3;
    avail |= 56;
    std::uint32_t entry = 0;
    for (int lookup = 0; lookup < kLookupsPerRefill; ++lookup) {
      entry = table[bits & kMask];
      Store32(o, entry >> 8);
      o += (entry >> 6) & 3;
      bits >>= entry & 63;
      avail -= entry & 63;
    }
    return entry;
  }

  const std::uint8_t* p;
  std::uint64_t bits;
  unsigned avail;
  std::uint8_t* o;
};

// A lane's loads reach at most two bytes past end_bit's byte, as a walk to end_bit would
// come near, so that bytes that are not yet final are never read further. A group stores
// four bytes at each of its lookups, after at most 12 bytes.
DataDecoder::Limits DataDecoder::LimitsUntil(std::int64_t end_bit, std::int64_t room) const {
  return {std::min(readable_, (end_bit >> 3) + 2) - 8, end_bit - kLookupsPerRefill * kTableBits,
          room - kLookupsPerRefill * kCodesPerEntry - 1};
}

// The byte value of the code at `bit`, and `bit` moved past it; -1 (bit unchanged) when
// the code runs to end_bit or steps into a missing child.
int DataDecoder::WalkCode(std::int64_t& bit, std::int64_t end_bit) const {
  int node = 0;
  for (std::int64_t at = bit; at < end_bit; ++at) {
    node = child_[node][(block_[at >> 3] >> (at & 7)) & 1];
    if (node < 0) return -1;
    if (symbol_[node] >= 0) {
      bit = at + 1;
      return symbol_[node];
    }
  }
  return -1;
}

// Table lookups from `bit` (a code boundary) while they stay within the limits; stops early
// at a code that needs the tree walk.
void DataDecoder::DecodeByTable(std::int64_t end_bit, std::int64_t& bit,
                                std::int64_t& count) const {
  const Limits limits = LimitsUntil(end_bit, capacity_);
  if ((bit >> 3) > limits.load_end || bit > limits.bit_end || count > limits.out_end) return;
  Lane lane(block_, bit, out_ + count);
  while (lane.CanGroup(block_, out_, limits) && lane.Group(table_.data()) != 0) {
  }
  bit = lane.Bit(block_);
  count = lane.o - out_;
}

// Decodes from `bit` (a code boundary) as two lanes that meet past the second's start;
// returns false when they did not meet, with `bit` and `count` as far as the first lane
// came. Codes that need the tree walk are walked in either lane; a walk that fails stops
// its lane, and the serial walk after this raises the error or finishes the code.
bool DataDecoder::DecodeTwoLanes(std::int64_t end_bit, std::int64_t& bit, std::int64_t& count) {
  // The first lane's groups start by the second's start, and a walked code after them has
  // at most 255 bits: the lane that resumes after it loads far before end_bit.
  static_assert(kMinLanesBits / 2 > kLookupsPerRefill * kTableBits + kMaxCodeLength + 128);
  const std::int64_t half = std::min<std::int64_t>((end_bit - bit) / 2, kLaneBits);
  const std::int64_t start = bit + half;
  const std::int64_t stop = std::min(end_bit, start + half);
  // Each boundary but the last follows at least one bit, and so does each byte.
  if (boundaries_.size() < static_cast<std::size_t>(half) + 2) {
    boundaries_.resize(static_cast<std::size_t>(half) + 2);
    lane_out_.resize(static_cast<std::size_t>(half) + 2 * kLookupsPerRefill * kCodesPerEntry);
  }
  const std::uint8_t* const block = block_;
  const std::uint32_t* const table = table_.data();
  std::uint8_t* const out = out_;
  std::uint8_t* const lane_out = lane_out_.data();
  Boundary* const boundaries = boundaries_.data();
  Limits first_limits = LimitsUntil(end_bit, capacity_);
  first_limits.bit_end = start;
  const Limits second_limits = LimitsUntil(stop, static_cast<std::int64_t>(lane_out_.size()));
  if (count > first_limits.out_end) return false;

  Lane first(block, bit, out + count);
  Lane second(block, start, lane_out);
  std::size_t met = 0;  // boundaries of the second lane
  bool second_on = true;
  while (first.CanGroup(block, out, first_limits)) {
    if (second_on && second.CanGroup(block, lane_out, second_limits)) {
      boundaries[met++] = {static_cast<std::uint32_t>(second.Bit(block) - start),
                           static_cast<std::uint32_t>(second.o - lane_out)};
      if (second.Group(table) == 0) {
        std::int64_t at = second.Bit(block);
        const int symbol = WalkCode(at, stop);
        if (symbol < 0 || (at >> 3) > second_limits.load_end) {
          second_on = false;
        } else {
          *second.o++ = static_cast<std::uint8_t>(symbol);
          second = Lane(block, at, second.o);
        }
      }
    } else {
      second_on = false;
    }
    if (first.Group(table) == 0) {
      std::int64_t at = first.Bit(block);
      const int symbol = WalkCode(at, end_bit);
      if (symbol < 0) break;
      *first.o++ = static_cast<std::uint8_t>(symbol);
      first = Lane(block, at, first.o);
    }
  }
  boundaries[met++] = {static_cast<std::uint32_t>(second.Bit(block) - start),
                       static_cast<std::uint32_t>(second.o - lane_out)};
  bit = first.Bit(block);
  count = first.o - out;

  // Walks the first lane on, code by code, to a boundary of the second.
  std::size_t k = 0;
  for (int codes = 0;; ++codes) {
    while (k < met && start + boundaries[k].bit < bit) ++k;
    if (k == met || codes == kMostCodesToMeet || count > first_limits.out_end) return false;
    if (start + boundaries[k].bit == bit) break;
    std::int64_t at = bit;
    const int symbol = WalkCode(at, end_bit);
    if (symbol < 0) return false;
    out[count++] = static_cast<std::uint8_t>(symbol);
    bit = at;
  }
  // The second lane's bytes from there, as far as the output's room allows.
  std::size_t last = met - 1;
  while (count + (boundaries[last].bytes - boundaries[k].bytes) > first_limits.out_end) --last;
  std::copy(lane_out + boundaries[k].bytes, lane_out + boundaries[last].bytes, out + count);
  count += boundaries[last].bytes - boundaries[k].bytes;
  bit = start + boundaries[last].bit;
  return true;
}

bool DataDecoder::DecodeUntil(std::int64_t end_bit) {
  if (whole_bytes_) return DecodeWholeBytes(end_bit);
  const std::uint8_t* const block = block_;
  std::uint8_t* const out = out_;
  std::int64_t bit = bit_;
  std::int64_t count = count_;
  int node = node_;

  for (;;) {
    if (node == 0 && !table_.empty()) {
      while (end_bit - bit >= kMinLanesBits && DecodeTwoLanes(end_bit, bit, count)) {
      }
      DecodeByTable(end_bit, bit, count);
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

}  // namespace skarnel::compress
