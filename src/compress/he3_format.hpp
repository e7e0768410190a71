// Shared layout constants and working records of the HE3 codec.
//
// A coded block is: identification (4 bytes), checksum (1), length n (4, little-endian),
// value count N (2, little-endian), N pairs (value, code length), the code section and the
// data section. Bits fill each byte from its least significant bit up.
#pragma once

#include <array>
#include <cstdint>

#include "skarnel/types.hpp"

namespace skarnel::compress {

inline constexpr std::array<std::uint8_t, 4> kStoredId{0x48, 0x45, 0x30, 0x0D};
inline constexpr std::array<std::uint8_t, 4> kCodedId{0x48, 0x45, 0x33, 0x0D};

inline constexpr Long kChecksumOffset = 4;
inline constexpr Long kLengthOffset = 5;
inline constexpr Long kValueCountOffset = 9;
inline constexpr Long kPairsOffset = 11;

inline constexpr Long kCountingPollInterval = 1000;
inline constexpr Long kPassPollInterval = 10000;

inline constexpr int kNodeTableSize = 512;
inline constexpr int kMaxCodeLength = 255;

// A node of the coding tree; -1 marks a missing link and, in Symbol, an inner node.
struct HuffNode {
  Integer Parent = -1;
  Integer OneChild = -1;
  Integer ZeroChild = -1;
  Integer Symbol = -1;
  Long Weight = 0;
};

using NodeTable = std::array<HuffNode, kNodeTableSize>;

// A code of up to 255 bits; bit k of the code (the root's step first) is bit k % 64 of
// Bits[k / 64].
struct BitCode {
  std::uint8_t Length = 0;
  std::array<std::uint64_t, 4> Bits{};

  int Bit(int k) const { return static_cast<int>((Bits[k >> 6] >> (k & 63)) & 1); }
  void SetBit(int k) { Bits[k >> 6] |= std::uint64_t{1} << (k & 63); }
};

using CodeTable = std::array<BitCode, 256>;

}  // namespace skarnel::compress
