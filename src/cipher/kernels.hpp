// The forms of the cipher's long-run loops, and the choice among them.
//
// Each direction has several forms of its loop over a run of bytes: portable ones, built
// everywhere, and on x86-64 (ELF systems and Win64, unless SKARNEL_PORTABLE_CIPHER is set)
// the assembly kernels.
// Every form gives the same bytes and leaves the same state as every other; which one is
// fastest depends on the processor. So the choice is made once per process, at the first
// SetKey (or the first long run, or the first question), by timing every form on one short
// run from one state: well under a millisecond in all. A form whose bytes or state differed
// from the first form's on that run would never be chosen. The choice is process-wide; the
// tests and the benchmarks may set it themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cipher/cipher_state.hpp"

namespace skarnel::cipher {

// The shortest run the forms take: below it, setting up their working copies costs more
// than it saves, and the runs go to the compact loops.
inline constexpr std::size_t kLongRunFrom = 128;

using EncryptLoop = void (*)(CipherState& state, std::uint8_t* data, std::size_t n);
// REQUIRES: dst equal to src, before it in one buffer, or the two apart.
using DecryptLoop = void (*)(CipherState& state, const std::uint8_t* src, std::uint8_t* dst,
                             std::size_t n);

template <class Loop>
struct LoopForm {
  const char* name;
  Loop run;  // REQUIRES: n >= kLongRunFrom
};

// Every form built, the first of each table the portable loop that serves where nothing
// else is faster.
std::span<const LoopForm<EncryptLoop>> EncryptForms();
std::span<const LoopForm<DecryptLoop>> DecryptForms();

// Indices into the two tables.
struct LoopChoice {
  std::size_t encrypt = 0;
  std::size_t decrypt = 0;
  friend bool operator==(const LoopChoice&, const LoopChoice&) = default;
};

// The index of the fastest of `forms` on the trial run among those that give the bytes and
// the state of forms[0] there (so 0 when no other does). REQUIRES: forms not empty.
std::size_t FastestOf(std::span<const LoopForm<EncryptLoop>> forms);
std::size_t FastestOf(std::span<const LoopForm<DecryptLoop>> forms);

// The forms in use; times them and chooses on the first call of the process.
LoopChoice ChosenLoops();
// The forms the timing picks here now, whatever is in use (for the benchmarks).
LoopChoice FastestLoops();
// Makes the long runs use these forms from now on. REQUIRES: indices within the tables.
void UseLoops(LoopChoice choice);

// The counters in the form the kernels read and write: i1, j1, i2, j2, i3, j3, feedback.
using KernelCounters = std::uint32_t[7];

// The kernels, over the mirrored tables laid out in cipher.cpp (in the form of byte
// offsets). REQUIRES: the kernels are built (SKARNEL_CIPHER_X86_64); n >= 1 encrypting,
// n >= 2 decrypting; for decrypting, dst equal to src, before it in one buffer, or the two
// apart. NativeEncryptOrdered is NativeEncrypt with each stage's load of its next slot i
// waiting for the j of the step before, so that it never runs ahead of the store to slot j
// that it may alias.
void NativeEncrypt(std::uint16_t* tables, KernelCounters& counters, std::uint8_t* data,
                   std::size_t n);
void NativeEncryptOrdered(std::uint16_t* tables, KernelCounters& counters, std::uint8_t* data,
                          std::size_t n);
void NativeDecrypt(std::uint16_t* tables, KernelCounters& counters, const std::uint8_t* src,
                   std::uint8_t* dst, std::size_t n);

}  // namespace skarnel::cipher
