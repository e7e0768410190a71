// The cipher's runs in every loop form on one program of runs, and byte by byte: bytes and
// states must agree after every run.
// Input: a key length byte and the key's characters, then runs of 3 header bytes each (kind,
// length low, length high); a run's data is the input again, cyclically.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/cipher.hpp"
#include "cipher/kernels.hpp"
#include "fuzz_support.hpp"

using namespace skarnel;

namespace {

using Bytes = std::vector<std::uint8_t>;

enum Kind { kEncrypt, kDecryptInPlace, kDecryptToFront, kDecryptApart };

// One run on `state` with the loops chosen, or byte by byte.
Bytes Run(cipher::CipherState& state, Kind kind, const Bytes& input, std::size_t shift,
          bool by_byte) {
  Bytes buffer(shift, 0);
  buffer.insert(buffer.end(), input.begin(), input.end());
  std::uint8_t* src = buffer.data() + shift;
  const std::size_t n = input.size();
  if (by_byte) {
    for (std::size_t k = 0; k < n; ++k) {
      src[k] = kind == kEncrypt ? cipher::EncryptByte(state, src[k])
                                : cipher::DecryptByte(state, src[k]);
    }
    return Bytes(src, src + n);
  }
  switch (kind) {
    case kEncrypt:
      cipher::EncryptRun(state, src, n);
      return Bytes(src, src + n);
    case kDecryptInPlace:
      cipher::DecryptRun(state, src, src, n);
      return Bytes(src, src + n);
    case kDecryptToFront:
      cipher::DecryptRun(state, src, buffer.data(), n);
      return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    case kDecryptApart: {
      Bytes out(n);
      cipher::DecryptRun(state, src, out.data(), n);
      return out;
    }
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t key_len = std::min<std::size_t>(1 + data[0] % 32, size - 1);
  String key;
  for (std::size_t k = 0; k < key_len; ++k) key.push_back(platform::CharOfByte(data[1 + k]));
  cipher::CipherState by_byte;
  cipher::SetKey(by_byte, key, u"fuzz");
  // One state for each form of either direction: state k runs encryption form k and
  // decryption form k (the last ones where a table is shorter).
  const std::size_t encrypt_forms = cipher::EncryptForms().size();
  const std::size_t decrypt_forms = cipher::DecryptForms().size();
  std::vector<cipher::CipherState> states(std::max(encrypt_forms, decrypt_forms), by_byte);

  for (std::size_t at = 1 + key_len; at + 3 <= size; at += 3) {
    const Kind kind = static_cast<Kind>(data[at] % 4);
    const std::size_t shift = kind == kDecryptToFront ? 1 + (data[at] >> 2) % 9 : 0;
    const std::size_t n = (data[at + 1] | std::size_t{data[at + 2]} << 8) % 6000;
    Bytes input(n);
    for (std::size_t k = 0; k < n; ++k) input[k] = data[(at + k) % size];

    const Bytes expected = Run(by_byte, kind, input, shift, true);
    for (std::size_t k = 0; k < states.size(); ++k) {
      cipher::UseLoops({std::min(k, encrypt_forms - 1), std::min(k, decrypt_forms - 1)});
      fuzz::Check(Run(states[k], kind, input, shift, false) == expected,
                  "a loop form and single bytes differ in bytes");
      fuzz::Check(states[k] == by_byte, "a loop form and single bytes differ in state");
    }
  }
  return 0;
}
