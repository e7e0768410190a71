// SetKey: three shuffles in the manner of an RC4 key schedule, one swap index a carried
// through them, each stage keyed by the bytes it reads (the key, a fold of the stage before).
//
// The shuffle's step is a = (a + P[x] + B[x mod L]) mod N with an exchange of P[x] and P[a].
// It is bound by its chain through a, so the loop keeps that chain short: the bytes are laid
// out cyclically to N positions beforehand (no remainder by L), P[x] + (B mod N) is reduced
// beside the chain, and a + that sum, below 2N, is reduced by a conditional move (Reduce).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

#include "cipher/cipher.hpp"
#include "cipher/kernels.hpp"
#include "cipher/reduce.hpp"
#include "platform/codepage.hpp"
#include "platform/errors.hpp"
#include "platform/wipe.hpp"

namespace skarnel::cipher {
namespace {

using Index = std::size_t;

// Bytes for one shuffle, laid out to N positions: position x holds bytes[x mod len]. Wiped
// when the scope ends, also through an error.
template <Index N>
struct CyclicBytes {
  std::array<std::uint8_t, N> b{};
  ~CyclicBytes() { platform::SecureWipe(b.data(), b.size()); }

  // REQUIRES: bytes 0 to len - 1 are set, 0 < len.
  void Repeat(Index len) {
    for (Index x = len; x < N; ++x) b[x] = b[x - len];
  }
};

template <Index N>
void Identity(std::array<std::uint16_t, N>& p) {
  std::iota(p.begin(), p.end(), std::uint16_t{0});
}

// Shuffles p with bytes[x] at position x, the swap index a carried through (any value on
// entry, below N on return).
//
// Entry x + 1 is read before step x stores into p[a], so that the read never waits on the
// store whose index the chain is computing; step x then takes the entry it swapped in when
// a = x + 1. That case (one step in N) takes a branch, so that the step for the next
// position is formed beside the chain, which is then an addition and a reduction.
template <Index N>
void Shuffle(std::array<std::uint16_t, N>& p, Index& a, const CyclicBytes<N>& bytes) {
  static_assert(256 <= 2 * N, "a byte reduces with one conditional subtraction");
  a %= N;
  Index px = p[0];
  Index step = Reduce<N>(px + Reduce<N>(bytes.b[0]));
  for (Index x = 0; x < N; ++x) {
    const Index following = x + 1 < N ? p[x + 1] : 0;
    a = Reduce<N>(a + step);
    const Index pa = p[a];
    p[x] = static_cast<std::uint16_t>(pa);
    p[a] = static_cast<std::uint16_t>(px);
    const Index key = x + 1 < N ? Reduce<N>(bytes.b[x + 1]) : 0;
    Index next = following;
    if (a == x + 1) [[unlikely]] {
      next = px;
      asm volatile("");  // keeps this a branch: a conditional move would join the chain
    }
    step = Reduce<N>(next + key);
    px = next;
  }
}

// XORs the low 8 bits of the entries into fold[x mod L].
template <Index L, Index N, Index M>
void Fold(const std::array<std::uint16_t, N>& p, CyclicBytes<M>& fold) {
  for (Index base = 0; base < N; base += L) {
    for (Index r = 0; r < L && base + r < N; ++r) {
      fold.b[r] ^= static_cast<std::uint8_t>(p[base + r]);
    }
  }
}

}  // namespace

void SetKey(CipherState& s, std::u16string_view key, std::u16string_view pcc) {
  ChosenLoops();  // the first key of the process: time the loop forms now, not amid a run
  // Only the first 463 key bytes and 23 PCC bytes can take part.
  const std::size_t lk = std::min<std::size_t>(key.size(), kSize1);
  CyclicBytes<kSize1> k;
  platform::KeyBytesInto(key.substr(0, lk), k.b.data());

  Identity(s.perm1);
  s.i1 = 0;
  s.j1 = 0;
  if (lk == 0) platform::RaiseDivisionByZero();  // K[x mod 0]
  k.Repeat(lk);

  Index a = 0;
  Shuffle(s.perm1, a, k);
  CyclicBytes<kSize2> fold17;
  Fold<17>(s.perm1, fold17);
  fold17.Repeat(17);

  Identity(s.perm2);
  s.i2 = 0;
  s.j2 = 0;
  Shuffle(s.perm2, a, fold17);
  CyclicBytes<kSize3> fold23;
  Fold<23>(s.perm2, fold23);

  if (pcc.size() > 32767) platform::RaiseOverflow();  // its length is an Integer
  const std::size_t lp = std::min<std::size_t>(pcc.size(), 23);
  if (lp > 0) {
    CyclicBytes<23> p;
    platform::KeyBytesInto(pcc.substr(0, lp), p.b.data());
    p.Repeat(lp);
    for (Index x = 0; x < 23; ++x) fold23.b[x] ^= p.b[x];
  }
  fold23.Repeat(23);

  Identity(s.perm3);
  Shuffle(s.perm3, a, fold23);
  s.j3 = 0;
  s.i3 = 0;
  s.feedback = 0;
}

}  // namespace skarnel::cipher
