// The data section decoder of HE3: follows the tree that InsertCode built from a block's
// codes, however odd (codes that are prefixes of others, values listed twice, codes of up
// to 255 bits), giving the bytes and errors of a walk of one bit at a time. Codes within
// the table's reach decode several to a lookup; the rest walk the tree bit by bit.
//
// A long stretch is decoded as two lanes at once, since one lane waits on each lookup to
// know where the next starts: the second lane starts at an arbitrary bit of the stretch's
// second half and its bytes are taken once the first lane, decoding on past that start,
// meets one of its code boundaries (prefix codes fall into step within a few codes). The
// second lane never raises; a stretch where the lanes do not meet is decoded by one lane.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compress/he3_format.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress {

class DataDecoder {
 public:
  // `block` has `readable` bytes, the data section starting at bit `first_bit`. Decoded
  // bytes go to `out`, which has room for `capacity` bytes; decoding ends when `target`
  // bytes are out. REQUIRES: capacity <= target, and capacity at least the number of codes
  // the data bits can hold (a code is never shorter than the shortest code length).
  DataDecoder(const NodeTable& nodes, Long node_count, const std::uint8_t* block,
              std::int64_t readable, std::int64_t first_bit, std::uint8_t* out,
              std::int64_t capacity, std::int64_t target);

  // Decodes on to bit `end_bit` of the block (exclusive); a code that runs past it is
  // finished by the next call. Returns true once `target` bytes are out. A step into a
  // missing child raises subscript out of range.
  bool DecodeUntil(std::int64_t end_bit);

  // For a block that arrives in stretches: the data bits not yet decoded now start at bit
  // `first_bit` of `block`, which has `readable` bytes.
  void MoveInput(const std::uint8_t* block, std::int64_t readable, std::int64_t first_bit);
  // For output taken away in stretches: the next decoded bytes go to `out`, with room for
  // `capacity` (as the constructor's REQUIRES, counted from here on).
  void MoveOutput(std::uint8_t* out, std::int64_t capacity);

  std::int64_t produced() const { return moved_out_ + count_; }

 private:
  // 13 bits hold three codes of English text more often than 12, and the table (32 KiB)
  // still stays in the first-level cache. Four lookups take at most 52 bits, and the bit
  // buffer holds at least 56 after each refill.
  static constexpr int kTableBits = 13;
  static constexpr int kCodesPerEntry = 3;
  static constexpr int kLookupsPerRefill = 4;
  // Most bits of one lane of a stretch, so that the 80000 bits between two polls make one
  // stretch; stretches under kMinLanesBits take one lane.
  static constexpr int kLaneBits = 40960;
  static constexpr int kMinLanesBits = 8192;
  // Codes the first lane walks past the second lane's start to meet its boundaries.
  static constexpr int kMostCodesToMeet = 64;
  // Below this many bytes to decode, building the table costs more than the walk of every
  // code it would save: such a block is walked, and no table is built.
  static constexpr std::int64_t kTableFrom = 1024;

  struct Lane;
  // A code boundary of the second lane: its bit after the lane's start, its bytes so far.
  struct Boundary {
    std::uint32_t bit;
    std::uint32_t bytes;
  };
  // Where table lookups must stop: the readable bytes, end_bit and the output's room.
  struct Limits {
    std::int64_t load_end;
    std::int64_t bit_end;
    std::int64_t out_end;
  };

  void BuildTables();
  void FillSingle(std::vector<std::uint16_t>& single, int node, int depth, std::uint32_t code);
  bool DecodeWholeBytes(std::int64_t end_bit);
  Limits LimitsUntil(std::int64_t end_bit, std::int64_t room) const;
  int WalkCode(std::int64_t& bit, std::int64_t end_bit) const;
  void DecodeByTable(std::int64_t end_bit, std::int64_t& bit, std::int64_t& count) const;
  bool DecodeTwoLanes(std::int64_t end_bit, std::int64_t& bit, std::int64_t& count);

  std::array<std::array<Integer, 2>, kNodeTableSize> child_;
  std::array<Integer, kNodeTableSize> symbol_;
  // Entry for the next kTableBits bits at a code boundary: the bits its codes take in bits
  // 0-5, their number (up to three) in bits 6-7, the decoded bytes in bits 8-31; 0 when
  // the first code needs the tree walk, so that a lookup of it changes nothing. Empty for a
  // block that is walked.
  std::vector<std::uint32_t> table_;
  // Set when every path of 8 bits ends at a byte value: each data byte is then one code.
  bool whole_bytes_ = false;
  std::array<std::uint8_t, 256> byte_map_{};
  // The second lane's bytes and code boundaries, grown to the longest stretch's needs.
  std::vector<std::uint8_t> lane_out_;
  std::vector<Boundary> boundaries_;

  const std::uint8_t* block_;
  std::int64_t readable_;
  std::uint8_t* out_;
  std::int64_t capacity_;
  std::int64_t target_;
  std::int64_t bit_;
  std::int64_t count_ = 0;
  std::int64_t moved_out_ = 0;  // bytes produced before the output last moved
  int node_ = 0;
};

}  // namespace skarnel::compress
