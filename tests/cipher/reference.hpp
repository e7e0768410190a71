// A plain transcription of the cipher, step by step in the plainest form: the oracle the
// fast code is checked against. Integer arithmetic with %, Integer-wide tables, no tricks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage.hpp"

namespace skarnel::cipher::reference {

// Three permutation tables, each stirred by the output of the one before, turn a key and a
// feedback byte into a key stream. SetKey has to fill the State first; EncryptByte or DecryptByte
// then takes one byte per call through NextKeyByte, which moves the tables and indices on, so
// bytes must come in stream order. Both directions feed back the ciphertext byte, which keeps an
// encrypting and a decrypting State in step.
struct State {
  std::array<int, 463> perm1{};
  std::array<int, 251> perm2{};
  std::array<int, 181> perm3{};
  int i1 = 0, j1 = 0, i2 = 0, j2 = 0, i3 = 0, j3 = 0;
  int feedback = 0;
};

// SetKey for a non-empty key and a pcc of at most 32767 characters.
inline void SetKey(State& s, std::u16string_view key, std::u16string_view pcc) {
  const std::vector<std::uint8_t> k = platform::KeyBytes(key);
  const long lk = static_cast<long>(key.size());
  for (int x = 0; x <= 462; ++x) s.perm1[x] = x;
  s.i1 = 0;
  s.j1 = 0;
  // Never reset between the three shuffles, so the order of perm2 and perm3 also depends on where
  // the shuffle before ended.
  long a = 0;
  for (int x = 0; x <= 462; ++x) {
    a = (a + s.perm1[x] + k[x % lk]) % 463;
    std::swap(s.perm1[x], s.perm1[a]);
  }
  std::array<std::uint8_t, 17> fold17{};
  // Taken after the shuffle, since the order is what carries the key. Entries above 255 lose their
  // high bit: 462 folds in as 206.
  for (int x = 0; x <= 462; ++x) fold17[x % 17] ^= s.perm1[x] % 256;
  for (int x = 0; x <= 250; ++x) s.perm2[x] = x;
  s.i2 = 0;
  s.j2 = 0;
  for (int x = 0; x <= 250; ++x) {
    a = (a + s.perm2[x] + fold17[x % 17]) % 251;
    std::swap(s.perm2[x], s.perm2[a]);
  }
  std::array<std::uint8_t, 23> fold23{};
  for (int x = 0; x <= 250; ++x) fold23[x % 23] ^= s.perm2[x] % 256;
  const int lp = static_cast<int>(pcc.size());
  const std::vector<std::uint8_t> p = platform::KeyBytes(pcc);
  if (lp > 0) {
    // A short pcc repeats (with 5 characters, x = 5 takes p[0] again); characters past the 23rd
    // have no effect. The guard avoids % 0.
    for (int x = 0; x <= 22; ++x) fold23[x] ^= p[x % lp];
  }
  for (int x = 0; x <= 180; ++x) s.perm3[x] = x;
  for (int x = 0; x <= 180; ++x) {
    a = (a + s.perm3[x] + fold23[x % 23]) % 181;
    std::swap(s.perm3[x], s.perm3[a]);
  }
  s.j3 = 0;
  s.i3 = 0;
  s.feedback = 0;
}

inline int NextKeyByte(State& s, int fb) {
  s.i1 = (s.i1 + 1) % 463;
  s.j1 = (s.perm1[s.i1] + s.j1 + fb) % 463;
  std::swap(s.perm1[s.i1], s.perm1[s.j1]);
  const int m = s.perm1[(s.perm1[s.j1] + s.perm1[s.i1]) % 463] % 256;
  s.i2 = (s.i2 + 1) % 251;
  s.j2 = (s.perm2[s.i2] + s.j2 + m) % 251;
  std::swap(s.perm2[s.i2], s.perm2[s.j2]);
  const int n = s.perm2[(s.perm2[s.j2] + s.perm2[s.i2]) % 251] % 256;
  s.i3 = (s.i3 + 1) % 181;
  s.j3 = (s.perm3[s.i3] + s.j3 + n) % 181;
  std::swap(s.perm3[s.i3], s.perm3[s.j3]);
  const int p = s.perm3[(s.perm3[s.j3] + s.perm3[s.i3]) % 181] % 256;
  return (m + n + p) % 256;
}

inline std::uint8_t EncryptByte(State& s, std::uint8_t x) {
  const int k = NextKeyByte(s, s.feedback);
  const int y = x ^ k;
  s.feedback = y;
  return static_cast<std::uint8_t>(y);
}

inline std::uint8_t DecryptByte(State& s, std::uint8_t x) {
  const int k = NextKeyByte(s, s.feedback);
  // The input is the ciphertext here; feeding back the result instead would part from EncryptByte
  // at the next byte.
  s.feedback = x;
  return static_cast<std::uint8_t>(x ^ k);
}

}  // namespace skarnel::cipher::reference
