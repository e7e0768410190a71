// The choice between the assembly kernels of the long runs and the portable loops.
//
// The kernels are built for x86-64 unless SKARNEL_PORTABLE_CIPHER is set; both produce the
// same bytes and states as the portable loops. The choice is process-wide: the tests run once
// each way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skarnel::cipher {

// Whether this build has the assembly kernels.
bool NativeLoopsBuilt();
// Makes the long runs use the portable loops (true) or the kernels where built (false).
void UsePortableLoops(bool portable);
// Whether the long runs use the kernels.
bool NativeLoopsInUse();

// The counters in the form the kernels read and write: i1, j1, i2, j2, i3, j3, feedback.
using KernelCounters = std::uint32_t[7];

// The kernels, over the mirrored tables (laid out in cipher.cpp; encrypting, in the form of
// byte offsets). REQUIRES: NativeLoopsInUse(); n >= 1 encrypting, n >= 2 decrypting; for
// decrypting, dst equal to src, before it in one buffer, or the two apart.
void NativeEncrypt(std::uint16_t* tables, KernelCounters& counters, std::uint8_t* data,
                   std::size_t n);
void NativeDecrypt(std::uint16_t* tables, KernelCounters& counters, const std::uint8_t* src,
                   std::uint8_t* dst, std::size_t n);

}  // namespace skarnel::cipher
