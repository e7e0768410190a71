// The data section decoder of HE3: follows the tree that InsertCode built from a block's
// codes, however odd (codes that are prefixes of others, values listed twice, codes of up
// to 255 bits), giving the bytes and errors of a walk of one bit at a time. Codes within
// the table's reach decode several to a lookup; the rest walk the tree bit by bit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compress/he3_format.hpp"
#include "skarnel/types.hpp"

namespace skarnel::he3 {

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
  static constexpr int kTableBits = 12;
  static constexpr int kCodesPerEntry = 3;
  static constexpr int kLookupsPerLoad = 4;

  void BuildTables();
  void FillSingle(std::vector<std::uint16_t>& single, int node, int depth, std::uint32_t code);
  bool DecodeWholeBytes(std::int64_t end_bit);

  std::array<std::array<Integer, 2>, kNodeTableSize> child_;
  std::array<Integer, kNodeTableSize> symbol_;
  // Entry for the next kTableBits bits at a code boundary: the bits its codes take in bits
  // 0-5, their number (up to three) in bits 6-7, the decoded bytes in bits 8-31; 0 when
  // the first code needs the tree walk.
  std::vector<std::uint32_t> table_;
  // Set when every path of 8 bits ends at a byte value: each data byte is then one code.
  bool whole_bytes_ = false;
  std::array<std::uint8_t, 256> byte_map_{};

  const std::uint8_t* block_;
  std::int64_t fast_limit_;
  std::uint8_t* out_;
  std::int64_t capacity_;
  std::int64_t target_;
  std::int64_t bit_;
  std::int64_t count_ = 0;
  std::int64_t moved_out_ = 0;  // bytes produced before the output last moved
  int node_ = 0;
};

}  // namespace skarnel::he3
