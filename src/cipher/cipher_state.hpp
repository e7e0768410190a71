// CipherState: the three permutations of 463, 251 and 181 entries, their counters and the
// ciphertext feedback byte. A value-initialised state is the all-zero state of a new object,
// whose keystream is all zero bytes.
#pragma once

#include <array>
#include <cstdint>

namespace skarnel::cipher {

struct CipherState {
  std::array<std::int16_t, 463> perm1{};
  std::array<std::int16_t, 251> perm2{};
  std::array<std::int16_t, 181> perm3{};
  std::int16_t i1 = 0, j1 = 0, i2 = 0, j2 = 0, i3 = 0, j3 = 0;
  std::uint8_t feedback = 0;

  // Zeroes the whole state with a store the compiler keeps.
  void Wipe();
};

}  // namespace skarnel::cipher
