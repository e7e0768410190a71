/*
 * Picks assembly kernels or portable loops for long runs through one process-wide flag, and
 * forwards kernel calls to their C symbols.
 */
#include "cipher/kernels.hpp"

#include <atomic>

#if SKARNEL_CIPHER_X86_64
extern "C" {
void skarnel_encrypt_mirrored(std::uint16_t* tables, std::uint32_t* counters, std::uint8_t* data,
                              std::size_t n);
void skarnel_decrypt_mirrored(std::uint16_t* tables, std::uint32_t* counters,
                              const std::uint8_t* src, std::uint8_t* dst, std::size_t n);
}
#endif

namespace skarnel::cipher {
namespace {

// Constant-initialised, so static initialisers in other files already read false: kernels wherever
// they are built.
constinit std::atomic<bool> portable_only{false};

}  // namespace

bool NativeLoopsBuilt() {
  return SKARNEL_CIPHER_X86_64 != 0;
}

void UsePortableLoops(bool portable) {
  // Relaxed order is enough: the flag publishes no other data, and a run that has already read it
  // keeps its choice.
  portable_only.store(portable, std::memory_order_relaxed);
}

bool NativeLoopsInUse() {
  return NativeLoopsBuilt() && !portable_only.load(std::memory_order_relaxed);
}

#if SKARNEL_CIPHER_X86_64
void NativeEncrypt(std::uint16_t* tables, KernelCounters& counters, std::uint8_t* data,
                   std::size_t n) {
  skarnel_encrypt_mirrored(tables, counters, data, n);
}

void NativeDecrypt(std::uint16_t* tables, KernelCounters& counters, const std::uint8_t* src,
                   std::uint8_t* dst, std::size_t n) {
  skarnel_decrypt_mirrored(tables, counters, src, dst, n);
}
#else
// Without kernels NativeLoopsInUse is false whatever the flag, so these empty bodies only let the
// callers link.
void NativeEncrypt(std::uint16_t*, KernelCounters&, std::uint8_t*, std::size_t) {}
void NativeDecrypt(std::uint16_t*, KernelCounters&, const std::uint8_t*, std::uint8_t*,
                   std::size_t) {}
#endif

}  // namespace skarnel::cipher
