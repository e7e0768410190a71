#include "cipher/cipher.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "cipher/kernels.hpp"
#include "cipher/reduce.hpp"
#include "engine/progress.hpp"
#include "platform/checked.hpp"
#include "platform/errors.hpp"
#include "platform/wipe.hpp"

// How the byte step is computed.
//
// A stage of size N with input x: i += 1; j += P[i] + x; exchange P[i] and P[j]; its output
// is the entry e = P[P[i] + P[j]], all indices mod N. With a = old P[i] and t = old P[j],
// that index is a + t. The next stage takes in e mod 256, which may be reduced mod that
// stage's own size first, since its j update is mod that size: the loops pass
// ((e mod 256) mod 251) and (e mod 181), from small tables, so that every input is below
// the size of the stage it enters. The keystream byte is the sum of the three entries
// mod 256.
//
// Encrypting is bound by its loop-carried chain: the feedback byte enters the first stage,
// each output enters the next stage, and the ciphertext byte is the next feedback. Its loop
// runs on a mirrored copy of the tables (2N slots a stage, the second N repeating the first,
// each slot holding an entry and the next stage's input for it), so that no reduction lies
// on the chain: a stage is two dependent loads, each indexed by the new value from a base
// known early. Decrypting feeds back the input byte, known in advance; its loop runs the
// three stages of different bytes side by side on a compact copy of the tables, in
// stretches between two wraps of any i counter that need no counter checks, and is bound
// by the work a byte takes.
//
// The runs of at least kLongRunFrom bytes go to the form of each loop chosen for the
// processor (kernels.hpp). Encrypting has the portable loop and, on x86-64, the assembly
// kernel on a form of the same mirrored copy that holds byte offsets (its chain is the six
// loads and two additions alone), each also in an ordered form whose loads of the next
// slots i wait for the j before them. Decrypting has the pipeline on the compact copy in
// three shapes (five, three or two bytes in flight) and, on x86-64, the kernel, which runs
// the stages of three bytes side by side on the mirrored copy.
//
// Reductions x mod N of sums below 2N are minimums (see Reduce), which compile to
// conditional moves. The copies live in the loop's frame, addressed from the stack pointer,
// and are wiped when the loop ends.

namespace skarnel::cipher {
namespace {

using Index = std::size_t;

// Keeps p in a register as computed: the compiler then indexes from it instead of folding
// its base into the newest operand, which would put an extra addition on the encrypting
// chain. The statement is empty; compilers without it simply fold.
template <class T>
inline void KeepAsComputed(T& p) {
#if defined(__GNUC__)
  asm("" : "+r"(p));
#else
  (void)p;
#endif
}

// The next stage's input for each entry: (e mod 256) mod 251 after the first stage, e mod
// 181 after the second (its entries are below 251).
struct NextInputs {
  std::array<std::uint16_t, kSize1> after1{};
  std::array<std::uint16_t, kSize2> after2{};
  constexpr NextInputs() {
    for (Index e = 0; e < kSize1; ++e) after1[e] = static_cast<std::uint16_t>((e & 0xFF) % kSize2);
    for (Index e = 0; e < kSize2; ++e) after2[e] = static_cast<std::uint16_t>(e % kSize3);
  }
};
inline constexpr NextInputs kNext{};

// ---- The compact step: on the state's tables for single bytes and short runs, on a copy
// of them for decrypting. ----

// One step of a stage of size N on table p, its slot i (already advanced) at q, with
// input x < N. Returns the output entry. REQUIRES: every entry and j below N.
template <Index N>
inline Index StepAt(std::uint16_t* p, std::uint16_t* q, Index& j, Index x) {
  const Index a = *q;
  const Index jj = Reduce<N>(j + Reduce<N>(a + x));
  const Index t = p[jj];
  *q = static_cast<std::uint16_t>(t);
  p[jj] = static_cast<std::uint16_t>(a);
  j = jj;
  return p[Reduce<N>(a + t)];
}

template <Index N>
inline Index Advance(Index i) {
  return i + 1 == N ? 0 : i + 1;
}

template <Index N>
inline Index Step(std::uint16_t* p, Index& i, Index& j, Index x) {
  i = Advance<N>(i);
  return StepAt<N>(p, p + i, j, x);
}

// The counters and feedback of a state in locals; Save writes them back.
struct Counters {
  Index i1, j1, i2, j2, i3, j3, fb;

  explicit Counters(const CipherState& s)
      : i1(s.i1), j1(s.j1), i2(s.i2), j2(s.j2), i3(s.i3), j3(s.j3), fb(s.feedback) {}

  void Save(CipherState& s) const {
    s.i1 = static_cast<std::uint16_t>(i1);
    s.j1 = static_cast<std::uint16_t>(j1);
    s.i2 = static_cast<std::uint16_t>(i2);
    s.j2 = static_cast<std::uint16_t>(j2);
    s.i3 = static_cast<std::uint16_t>(i3);
    s.j3 = static_cast<std::uint16_t>(j3);
    s.feedback = static_cast<std::uint8_t>(fb);
  }
};

// The keystream byte of the compact tables, with feedback fb.
inline Index CompactNext(CipherState& s, Counters& c, Index fb) {
  const Index m = Step<kSize1>(s.perm1.data(), c.i1, c.j1, fb);
  const Index n = Step<kSize2>(s.perm2.data(), c.i2, c.j2, kNext.after1[m]);
  const Index p = Step<kSize3>(s.perm3.data(), c.i3, c.j3, kNext.after2[n]);
  return (m + n + p) & 0xFF;
}

// ---- The mirrored working copy of the long runs. ----

// Slot pairs (entry, next input; in the last stage, entry and entry), 2N slots a stage, the
// three stages one after the other. The assembly kernels (kernels_x86_64.S) share this layout.
constexpr Index kMirror1 = 0;
constexpr Index kMirror2 = kMirror1 + 4 * kSize1;
constexpr Index kMirror3 = kMirror2 + 4 * kSize2;
constexpr Index kMirrorSize = kMirror3 + 4 * kSize3;
static_assert(kMirror2 * 2 == 3704 && kMirror3 * 2 == 5712, "the kernels' stage offsets");

// x mod N for 0 <= x < 2N in 16 bits, so that the copy loops vectorise.
template <std::uint16_t N>
inline std::uint16_t Reduce16(std::uint16_t x) {
  const std::uint16_t y = static_cast<std::uint16_t>(x - N);
  return y < x ? y : x;
}

// The two forms of the mirrored copy. In both, the second field of a last-stage slot holds
// its entry. kIndices: the entries and next inputs as they are, for the portable loop.
// kOffsets: both times 4, the byte offset of the slot they name within a stage, for the
// kernels, which add them to an address without scaling (a load so indexed comes a cycle
// sooner); their key byte of the last stage is that stage's second field.
constexpr std::uint16_t kIndices = 1;
[[maybe_unused]] constexpr std::uint16_t kOffsets = 4;  // unused by the portable loops alone

// The next stage's input of each entry, as kNext holds it, computed, in form kScale.
template <std::uint16_t kScale>
struct After1 {
  std::uint16_t operator()(std::uint16_t e) const {
    return static_cast<std::uint16_t>(Reduce16<kSize2>(e & 0xFF) * kScale);
  }
};
template <std::uint16_t kScale>
struct After2 {
  std::uint16_t operator()(std::uint16_t e) const {
    return static_cast<std::uint16_t>(Reduce16<kSize3>(e) * kScale);
  }
};
struct Entry {
  std::uint16_t operator()(std::uint16_t e) const { return e; }
};

template <Index N, std::uint16_t kScale, class Second>
void FillMirror(std::uint16_t* m, const std::uint16_t* perm, Second second) {
  for (Index k = 0; k < N; ++k) {
    m[2 * k] = m[2 * (k + N)] = static_cast<std::uint16_t>(perm[k] * kScale);
    m[2 * k + 1] = m[2 * (k + N) + 1] = second(perm[k]);
  }
}

template <Index N, std::uint16_t kScale>
void ReadMirror(const std::uint16_t* m, std::uint16_t* perm) {
  for (Index k = 0; k < N; ++k) perm[k] = static_cast<std::uint16_t>(m[2 * k] / kScale);
}

// The copy of a state's tables in form kScale, in the loop's frame; Return writes the
// entries back and wipes the copy.
template <std::uint16_t kScale>
struct Mirrored {
  alignas(64) std::array<std::uint16_t, kMirrorSize> slots;  // no slot across two lines

  explicit Mirrored(const CipherState& s) {
    FillMirror<kSize1, kScale>(slots.data() + kMirror1, s.perm1.data(), After1<kScale>{});
    FillMirror<kSize2, kScale>(slots.data() + kMirror2, s.perm2.data(), After2<kScale>{});
    FillMirror<kSize3, kScale>(slots.data() + kMirror3, s.perm3.data(), Entry{});
  }
  void Return(CipherState& s) {
    ReadMirror<kSize1, kScale>(slots.data() + kMirror1, s.perm1.data());
    ReadMirror<kSize2, kScale>(slots.data() + kMirror2, s.perm2.data());
    ReadMirror<kSize3, kScale>(slots.data() + kMirror3, s.perm3.data());
    platform::SecureWipe(slots.data(), sizeof slots);
  }
};

// The counters of a state in the kernels' form, and back.
struct Kernel {
  KernelCounters c;
  explicit Kernel(const CipherState& s) : c{s.i1, s.j1, s.i2, s.j2, s.i3, s.j3, s.feedback} {}
  void Save(CipherState& s) const {
    s.i1 = static_cast<std::uint16_t>(c[0]);
    s.j1 = static_cast<std::uint16_t>(c[1]);
    s.i2 = static_cast<std::uint16_t>(c[2]);
    s.j2 = static_cast<std::uint16_t>(c[3]);
    s.i3 = static_cast<std::uint16_t>(c[4]);
    s.j3 = static_cast<std::uint16_t>(c[5]);
    s.feedback = static_cast<std::uint8_t>(c[6]);
  }
};

// ---- Encrypting: the portable loop on the mirrored copy. ----

// Zero, computed from v: what takes it in waits for v.
inline Index ZeroAfter(Index v) {
  Index w = v;
  KeepAsComputed(w);
  return v - w;
}

// One step of a stage of size N on its mirrored slots p; returns the next stage's input and
// sets `out` to the output entry.
//
// Invariants: i, j < N; entries < N; x below the stage's size. So a + j, c + x and a + t are
// all below 2N: slot indices that read the entry of their residue. On the chain: x -> slot
// c + x -> t -> slot a + t -> next input; the base of each load (c, a) is known early, and the
// reductions of a + j and of j run beside the chain. A slot pair moves as one 4-byte unit.
// kOrdered: the load of slot i takes in j (as zero), so that it waits for the store to slot
// j of the step before, which it may alias.
template <Index N, bool kOrdered>
inline Index MirroredStep(std::uint16_t* p, Index& i, Index& j, Index x, Index& out) {
  const Index ii = Advance<N>(i);
  const std::uint16_t* pi = p + 2 * ii;
  if constexpr (kOrdered) pi += ZeroAfter(j);
  std::uint32_t slot_a;
  std::memcpy(&slot_a, pi, sizeof slot_a);
  const Index a = *pi;
  const Index c = Reduce<N>(a + j);
  const std::uint16_t* pc = p + 2 * c;
  const std::uint16_t* pa = p + 2 * a;
  KeepAsComputed(pc);
  KeepAsComputed(pa);
  const Index t = pc[2 * x];
  std::uint32_t slot_t;
  std::memcpy(&slot_t, pc + 2 * x, sizeof slot_t);
  // j for the exchange and the next step, in 32 bits: kept apart from the chain's index.
  const std::uint32_t cx = static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(x);
  const std::uint32_t cy = cx - static_cast<std::uint32_t>(N);
  const Index jj = cy < cx ? cy : cx;
  std::memcpy(p + 2 * ii, &slot_t, sizeof slot_t);
  std::memcpy(p + 2 * (ii + N), &slot_t, sizeof slot_t);
  std::memcpy(p + 2 * jj, &slot_a, sizeof slot_a);
  std::memcpy(p + 2 * (jj + N), &slot_a, sizeof slot_a);
  i = ii;
  j = jj;
  out = pa[2 * t];
  return pa[2 * t + 1];
}

template <bool kOrdered>
void PortableEncryptMirrored(std::uint16_t* tab, Counters& c, std::uint8_t* data, std::size_t n) {
  Index fb = c.fb;
  for (std::size_t k = 0; k < n; ++k) {
    Index e1, e2, e3;
    const Index x2 = MirroredStep<kSize1, kOrdered>(tab + kMirror1, c.i1, c.j1, fb, e1);
    const Index x3 = MirroredStep<kSize2, kOrdered>(tab + kMirror2, c.i2, c.j2, x2, e2);
    const Index partial = e1 + e2;  // formed before the last stage ends
    const Index plain = data[k];
    MirroredStep<kSize3, kOrdered>(tab + kMirror3, c.i3, c.j3, x3, e3);
    fb = ((partial + e3) ^ plain) & 0xFF;
    data[k] = static_cast<std::uint8_t>(fb);
  }
  c.fb = fb;
}

template <bool kOrdered>
void EncryptPortable(CipherState& s, std::uint8_t* data, std::size_t n) {
  Mirrored<kIndices> m(s);
  Counters c(s);
  PortableEncryptMirrored<kOrdered>(m.slots.data(), c, data, n);
  c.Save(s);
  m.Return(s);
}

#if SKARNEL_CIPHER_X86_64
// Runs a kernel, kernel(tables, counters), on the mirrored copy of byte offsets.
template <class Run>
void OnKernelCopy(CipherState& s, Run kernel) {
  Mirrored<kOffsets> m(s);
  Kernel k(s);
  kernel(m.slots.data(), k.c);
  k.Save(s);
  m.Return(s);
}

template <void (*kKernel)(std::uint16_t*, KernelCounters&, std::uint8_t*, std::size_t)>
void EncryptKernel(CipherState& s, std::uint8_t* data, std::size_t n) {
  OnKernelCopy(s, [&](std::uint16_t* tables, KernelCounters& c) { kKernel(tables, c, data, n); });
}

void DecryptKernel(CipherState& s, const std::uint8_t* src, std::uint8_t* dst, std::size_t n) {
  OnKernelCopy(
      s, [&](std::uint16_t* tables, KernelCounters& c) { NativeDecrypt(tables, c, src, dst, n); });
}
#endif

// ---- Decrypting: the three stages overlapped across bytes. ----

// The tables and their next-input tables, copied into the loop's frame: they are then
// addressed from the stack pointer and leave the registers to the loop.
struct Working {
  std::array<std::uint16_t, kSize1> p1;
  std::array<std::uint16_t, kSize2> p2;
  std::array<std::uint16_t, kSize3> p3;
  NextInputs next;

  explicit Working(const CipherState& s) : p1(s.perm1), p2(s.perm2), p3(s.perm3), next(kNext) {}
  void Return(CipherState& s) {
    s.perm1 = p1;
    s.perm2 = p2;
    s.perm3 = p3;
    platform::SecureWipe(this, sizeof *this);
  }
};

// The decrypting pipeline of shape (kLag2, kLag3): a byte's stage 2 runs kLag2 ticks after
// its stage 1, and its stage 3 kLag3 ticks after its stage 2 (0: in the same tick, after
// it). So tick v runs stage 1 of byte v, stage 2 of byte v - kLag2 and stage 3 of byte
// v - kDepth, each stage of a tick on an input made in a tick before (but stage 3 with
// kLag3 = 0), so that the work of one tick need not wait for the tick before it.
template <int kLag2, int kLag3>
struct Pipeline {
  static_assert(kLag2 >= 1 && kLag3 >= 0);
  static constexpr std::size_t kDepth = kLag2 + kLag3;
  Index j1, j2, j3;
  // Newest first: the first output m of the bytes after stage 1; the third stage's input x
  // and the partial key m + n of the bytes after stage 2.
  std::array<Index, kLag2> m{};
  std::array<Index, kLag3> x{}, k{};
};

// Puts v in front, dropping the oldest.
template <std::size_t L>
inline void Push(std::array<Index, L>& a, Index v) {
  if constexpr (L > 0) {
    for (std::size_t r = L - 1; r > 0; --r) a[r] = a[r - 1];
    a[0] = v;
  }
}

// One tick, fed with fb (the ciphertext byte v - 1) when stage 1 runs; q1 to q3 are slot i
// of each running stage, its counter already advanced. src[v - kDepth] is read before
// dst[v - kDepth] is written, and the caller reads fb before that too.
template <bool kOne, bool kTwo, bool kThree, int kLag2, int kLag3>
inline void Tick(Pipeline<kLag2, kLag3>& pl, Working& w, const std::uint8_t* src, std::uint8_t* dst,
                 std::size_t v, Index fb, std::uint16_t* q1, std::uint16_t* q2, std::uint16_t* q3) {
  constexpr std::size_t kDepth = Pipeline<kLag2, kLag3>::kDepth;
  static_assert(kLag3 > 0 || kTwo == kThree, "stage 3 runs with stage 2");
  const auto third = [&](Index x, Index k) {
    const Index e3 = StepAt<kSize3>(w.p3.data(), q3, pl.j3, x);
    dst[v - kDepth] = static_cast<std::uint8_t>(src[v - kDepth] ^ (k + e3));
  };
  if constexpr (kThree && kLag3 > 0) third(pl.x[kLag3 - 1], pl.k[kLag3 - 1]);
  Index x = 0, k = 0;
  if constexpr (kTwo) {
    const Index m = pl.m[kLag2 - 1];
    const Index n = StepAt<kSize2>(w.p2.data(), q2, pl.j2, w.next.after1[m]);
    x = w.next.after2[n];
    k = m + n;
    if constexpr (kLag3 == 0) third(x, k);
  }
  Index m = 0;
  if constexpr (kOne) m = StepAt<kSize1>(w.p1.data(), q1, pl.j1, fb);
  Push(pl.m, m);
  Push(pl.x, x);
  Push(pl.k, k);
}

// A tick of the filling or draining pipeline: advances the counters of the stages that run.
template <bool kOne, bool kTwo, bool kThree, int kLag2, int kLag3>
void EdgeTickOf(Pipeline<kLag2, kLag3>& pl, Working& w, Counters& c, const std::uint8_t* src,
                std::uint8_t* dst, std::size_t v, Index fb) {
  std::uint16_t* q1 = kOne ? w.p1.data() + (c.i1 = Advance<kSize1>(c.i1)) : nullptr;
  std::uint16_t* q2 = kTwo ? w.p2.data() + (c.i2 = Advance<kSize2>(c.i2)) : nullptr;
  std::uint16_t* q3 = kThree ? w.p3.data() + (c.i3 = Advance<kSize3>(c.i3)) : nullptr;
  Tick<kOne, kTwo, kThree>(pl, w, src, dst, v, fb, q1, q2, q3);
}

// Filling, stage 1 runs in every tick and stage 3 only with stage 2 (kLag3 = 0); draining,
// stage 1 never runs and stage 3 always.
template <int kLag2, int kLag3>
void EdgeTick(Pipeline<kLag2, kLag3>& pl, Working& w, Counters& c, const std::uint8_t* src,
              std::uint8_t* dst, std::size_t v, Index fb, bool filling, bool two) {
  if (filling) {
    if (!two) {
      EdgeTickOf<true, false, false>(pl, w, c, src, dst, v, fb);
    } else {
      EdgeTickOf<true, true, kLag3 == 0>(pl, w, c, src, dst, v, fb);
    }
  } else if constexpr (kLag3 == 0) {
    EdgeTickOf<false, true, true>(pl, w, c, src, dst, v, fb);
  } else if (!two) {
    EdgeTickOf<false, false, true>(pl, w, c, src, dst, v, fb);
  } else {
    EdgeTickOf<false, true, true>(pl, w, c, src, dst, v, fb);
  }
}

// REQUIRES: n >= kLag2 + kLag3.
template <int kLag2, int kLag3>
void DecryptPipelined(CipherState& s, const std::uint8_t* src, std::uint8_t* dst, std::size_t n) {
  using Shape = Pipeline<kLag2, kLag3>;
  constexpr std::size_t kDepth = Shape::kDepth;
  Working w(s);
  Counters c(s);
  Shape pl{c.j1, c.j2, c.j3};
  for (std::size_t v = 0; v < kDepth; ++v) {
    EdgeTick(pl, w, c, src, dst, v, v == 0 ? c.fb : src[v - 1], true, v >= kLag2);
  }
  // The full ticks, in runs in which no i counter wraps: slot i of each stage is a[r].
  for (std::size_t v = kDepth; v < n;) {
    const Index q1 = Advance<kSize1>(c.i1);
    const Index q2 = Advance<kSize2>(c.i2);
    const Index q3 = Advance<kSize3>(c.i3);
    const std::size_t len = std::min({n - v, kSize1 - q1, kSize2 - q2, kSize3 - q3});
    std::uint16_t* a1 = w.p1.data() + q1;
    std::uint16_t* a2 = w.p2.data() + q2;
    std::uint16_t* a3 = w.p3.data() + q3;
    Shape run = pl;  // in locals for the run
    std::size_t r = 0;
    for (; r + 1 < len; r += 2) {  // two ticks a turn: the carried values trade places
      Tick<true, true, true>(run, w, src, dst, v + r, src[v + r - 1], a1 + r, a2 + r, a3 + r);
      Tick<true, true, true>(run, w, src, dst, v + r + 1, src[v + r], a1 + r + 1, a2 + r + 1,
                             a3 + r + 1);
    }
    if (r < len) {
      Tick<true, true, true>(run, w, src, dst, v + r, src[v + r - 1], a1 + r, a2 + r, a3 + r);
    }
    pl = run;
    c.i1 = q1 + len - 1, c.i2 = q2 + len - 1, c.i3 = q3 + len - 1;
    v += len;
  }
  const std::uint8_t last = src[n - 1];
  for (std::size_t v = n; v < n + kDepth; ++v) {
    EdgeTick(pl, w, c, src, dst, v, 0, false, v < n + kLag2);
  }
  c.j1 = pl.j1, c.j2 = pl.j2, c.j3 = pl.j3;
  c.fb = last;
  c.Save(s);
  w.Return(s);
}

// The shortest pipeline's depth: the shortest run it takes.
constexpr std::size_t kPipelinedFrom = 4;

constexpr LoopForm<EncryptLoop> kEncryptForms[] = {
    {"portable", EncryptPortable<false>},
    {"portable-ordered", EncryptPortable<true>},
#if SKARNEL_CIPHER_X86_64
    {"kernel", EncryptKernel<NativeEncrypt>},
    {"kernel-ordered", EncryptKernel<NativeEncryptOrdered>},
#endif
};

constexpr LoopForm<DecryptLoop> kDecryptForms[] = {
    {"portable", DecryptPipelined<2, 2>},
    {"portable-3", DecryptPipelined<1, 1>},
    {"portable-2", DecryptPipelined<1, 0>},
#if SKARNEL_CIPHER_X86_64
    {"kernel", DecryptKernel},
#endif
};

// ---- The byte-array transforms. ----

// Element 0 of the array and the count of elements 0 to the upper bound; raises the errors
// of an undimensioned array or one whose lower bound is above 0 (when there is an element
// 0 to reach). Count 0: nothing to do.
std::uint8_t* ElementsFromZero(ByteArray& array, Long& count) {
  if (!array.Dimensioned()) platform::RaiseSubscriptOutOfRange();
  const Long upper = array.UpperBound();
  count = 0;
  if (upper < 0) return nullptr;
  if (array.LowerBound() > 0) platform::RaiseSubscriptOutOfRange();
  // A Long loop index cannot count past 2^31 - 1.
  count = platform::ToLong(std::int64_t{upper} + 1);
  return array.bytes().data() - array.LowerBound();
}

// The loop shape both transforms share: `run` over elements 0 to u with the poll step right
// after every index divisible by 5000, the percentage at index i being percent(i / u). An
// array of one element reports the end of the phase, percent(1).
template <class Run, class Percent>
void TransformElements(ByteArray& array, engine::Poll& poll, Run run, Percent percent) {
  Long count;
  std::uint8_t* base = ElementsFromZero(array, count);
  if (count == 0) return;
  const Long u = count - 1;
  engine::RunPolled(
      count, 5000, poll,
      [&](Long first, Long n) { run(base + first, static_cast<std::size_t>(n)); },
      [&](Long i) { return u == 0 ? percent(1.0) : percent(static_cast<double>(i) / u); });
}

}  // namespace

std::uint8_t NextKeyByte(CipherState& state) {
  Counters c(state);
  const Index k = CompactNext(state, c, c.fb);
  c.Save(state);
  return static_cast<std::uint8_t>(k);
}

std::uint8_t EncryptByte(CipherState& state, std::uint8_t plain) {
  EncryptRun(state, &plain, 1);
  return plain;
}

std::uint8_t DecryptByte(CipherState& state, std::uint8_t cipher) {
  DecryptRun(state, &cipher, &cipher, 1);
  return cipher;
}

std::span<const LoopForm<EncryptLoop>> EncryptForms() {
  return kEncryptForms;
}

std::span<const LoopForm<DecryptLoop>> DecryptForms() {
  return kDecryptForms;
}

void EncryptRun(CipherState& state, std::uint8_t* data, std::size_t n) {
  if (n >= kLongRunFrom) {
    kEncryptForms[ChosenLoops().encrypt].run(state, data, n);
    return;
  }
  Counters c(state);
  for (std::size_t k = 0; k < n; ++k) {
    c.fb = (data[k] ^ CompactNext(state, c, c.fb)) & 0xFF;
    data[k] = static_cast<std::uint8_t>(c.fb);
  }
  c.Save(state);
}

void DecryptRun(CipherState& state, const std::uint8_t* src, std::uint8_t* dst, std::size_t n) {
  if (n >= kLongRunFrom) {
    kDecryptForms[ChosenLoops().decrypt].run(state, src, dst, n);
    return;
  }
  if (n >= kPipelinedFrom) {
    DecryptPipelined<2, 2>(state, src, dst, n);
    return;
  }
  Counters c(state);
  for (std::size_t k = 0; k < n; ++k) {
    const Index x = src[k];
    dst[k] = static_cast<std::uint8_t>(x ^ CompactNext(state, c, c.fb));
    c.fb = x;
  }
  c.Save(state);
}

void EncodeByteArray(CipherState& state, ByteArray& array, engine::Poll& poll) {
  TransformElements(
      array, poll, [&](std::uint8_t* p, std::size_t n) { EncryptRun(state, p, n); },
      [](double q) { return engine::progress::kEncrypting.At(q); });
}

void DecodeByteArray(CipherState& state, ByteArray& array, engine::Poll& poll) {
  TransformElements(
      array, poll, [&](std::uint8_t* p, std::size_t n) { DecryptRun(state, p, p, n); },
      [](double q) { return engine::progress::kDecrypting.At(q); });
}

}  // namespace skarnel::cipher
