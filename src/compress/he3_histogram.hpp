// The counting pass of the compressor: how often each byte value occurs, and the XOR of
// all bytes (the block's checksum), taken in one read of the input.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "skarnel/types.hpp"

namespace skarnel::compress {

class Histogram {
 public:
  // `pairs`: count two bytes to a step, through a 65536-entry table (worth its setup only
  // on large inputs).
  explicit Histogram(bool pairs);

  void Add(const std::uint8_t* p, Long n);

  std::array<Long, 256> Counts() const;
  std::uint8_t Xor() const { return xor_; }

 private:
  void AddPairs(const std::uint8_t* p, Long n);
  void AddBytes(const std::uint8_t* p, Long n);

  std::vector<std::uint32_t> pairs_;
  // Eight interleaved tables, so that runs of one value do not wait on one counter.
  std::array<std::array<std::uint32_t, 256>, 8> bytes_{};
  std::uint8_t xor_ = 0;
};

}  // namespace skarnel::compress
