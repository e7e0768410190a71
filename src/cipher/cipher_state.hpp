// CipherState: the three permutations of 463, 251 and 181 entries, their counters and the
// ciphertext feedback byte, as the object holds them between calls. (The byte loops work on
// faster forms of their own inside a call; see cipher.cpp.)
//
// A value-initialised state is the all-zero state of a new object: every entry, counter and
// the feedback 0, whose keystream is all zero bytes. In every state the system reaches, the
// entries of each permutation lie in 0 to n - 1 (all 0, or a permutation) and so do its
// counters.
#pragma once

#include <array>
#include <cstdint>

namespace skarnel::cipher {

inline constexpr unsigned kSize1 = 463;
inline constexpr unsigned kSize2 = 251;
inline constexpr unsigned kSize3 = 181;

struct CipherState {
  std::array<std::uint16_t, kSize1> perm1{};
  std::array<std::uint16_t, kSize2> perm2{};
  std::array<std::uint16_t, kSize3> perm3{};
  std::uint16_t i1 = 0, j1 = 0, i2 = 0, j2 = 0, i3 = 0, j3 = 0;
  std::uint8_t feedback = 0;

  friend bool operator==(const CipherState&, const CipherState&) = default;

  // Zeroes the whole state with a store the compiler keeps.
  void Wipe();
};

}  // namespace skarnel::cipher
