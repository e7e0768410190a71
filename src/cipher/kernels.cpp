#include "cipher/kernels.hpp"

#if SKARNEL_CIPHER_X86_64
extern "C" {
void skarnel_encrypt_mirrored(std::uint16_t* tables, std::uint32_t* counters, std::uint8_t* data,
                              std::size_t n);
void skarnel_encrypt_mirrored_ordered(std::uint16_t* tables, std::uint32_t* counters,
                                      std::uint8_t* data, std::size_t n);
void skarnel_decrypt_mirrored(std::uint16_t* tables, std::uint32_t* counters,
                              const std::uint8_t* src, std::uint8_t* dst, std::size_t n);
}
#endif

namespace skarnel::cipher {

#if SKARNEL_CIPHER_X86_64
void NativeEncrypt(std::uint16_t* tables, KernelCounters& counters, std::uint8_t* data,
                   std::size_t n) {
  skarnel_encrypt_mirrored(tables, counters, data, n);
}

void NativeEncryptOrdered(std::uint16_t* tables, KernelCounters& counters, std::uint8_t* data,
                          std::size_t n) {
  skarnel_encrypt_mirrored_ordered(tables, counters, data, n);
}

void NativeDecrypt(std::uint16_t* tables, KernelCounters& counters, const std::uint8_t* src,
                   std::uint8_t* dst, std::size_t n) {
  skarnel_decrypt_mirrored(tables, counters, src, dst, n);
}
#endif

}  // namespace skarnel::cipher
