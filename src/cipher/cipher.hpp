// The stream cipher: key schedule, keystream with ciphertext feedback, and the in-place
// byte-array transforms with their poll steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/cipher_state.hpp"
#include "component/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::cipher {

// Puts `state` into its keyed starting state. Empty key: division-by-zero error; a pcc of
// more than 32767 characters: overflow error (each after the partial rebuild the format
// describes).
void SetKey(CipherState& state, std::u16string_view key, std::u16string_view pcc);

std::uint8_t NextKeyByte(CipherState& state);  // feeds state.feedback
std::uint8_t EncryptByte(CipherState& state, std::uint8_t plain);
std::uint8_t DecryptByte(CipherState& state, std::uint8_t cipher);

// Tight loops over runs of bytes, without polls. DecryptRun may write behind its reading
// position (dst == src, or dst before src in one buffer).
void EncryptRun(CipherState& state, std::uint8_t* data, std::size_t n);
void DecryptRun(CipherState& state, const std::uint8_t* src, std::uint8_t* dst, std::size_t n);

// EncodeByteArray / DecodeByteArray: transform elements 0 to the upper bound in place,
// polling after every 5000th element (56..100 encrypting, 0..50 decrypting).
void EncodeByteArray(CipherState& state, ByteArray& array, component::Poll& poll);
void DecodeByteArray(CipherState& state, ByteArray& array, component::Poll& poll);

}  // namespace skarnel::cipher
