// The stream cipher: key schedule, keystream with ciphertext feedback, and the in-place
// byte-array transforms with their poll steps.
//
// Three RC4-like stages over permutations of 463, 251 and 181 entries run as a cascade: the
// output byte of each stage enters the j update of the next, and the first stage's j update
// takes in the feedback byte, the previous ciphertext byte. The keystream byte is the sum
// of the three outputs mod 256; a data byte is XORed with it. Both directions feed back the
// ciphertext byte (encrypting its output, decrypting its input), so every keystream byte
// depends on all the ciphertext before it.
//
// A state keyed by SetKey with the same arguments always produces the same keystream; the
// all-zero state of a new object produces zero bytes, so the transforms leave data as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cipher/cipher_state.hpp"
#include "engine/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::cipher {

// Puts `state` into its keyed starting state. It depends only on the KeyBytes of the first
// 463 characters of `key` (repeated cyclically when shorter) and of the first 23 of `pcc`
// (the same; an empty pcc adds nothing). Every part of the state is overwritten; the local
// copies of key bytes are wiped.
// Errors: an empty key raises division by zero, leaving Perm1 the identity, I1 = J1 = 0 and
// the rest of the state as it was; a pcc of more than 32767 characters raises overflow, with
// Perm1, Perm2 and their counters already rebuilt and Perm3, I3, J3, Feedback as they were.
void SetKey(CipherState& state, std::u16string_view key, std::u16string_view pcc);

// The next keystream byte, fed with state.feedback; advances the three stages, leaves
// state.feedback alone.
std::uint8_t NextKeyByte(CipherState& state);
// One byte each way; both set state.feedback to the ciphertext byte.
std::uint8_t EncryptByte(CipherState& state, std::uint8_t plain);
std::uint8_t DecryptByte(CipherState& state, std::uint8_t cipher);

// Tight loops over runs of bytes, without polls: the same as EncryptByte / DecryptByte on
// each byte in order. EncryptRun works in place. DecryptRun reads src[k] before it writes
// dst[k]; REQUIRES: dst == src, dst before src in one buffer, or the two apart.
void EncryptRun(CipherState& state, std::uint8_t* data, std::size_t n);
void DecryptRun(CipherState& state, const std::uint8_t* src, std::uint8_t* dst, std::size_t n);

// EncodeByteArray / DecodeByteArray: transform the elements 0 to the upper bound u in
// place, each with the poll step right after every index divisible by 5000 (so an abort
// leaves elements 0 to that index transformed). The percentage at index i is that of
// i / u in the band progress::kEncrypting or kDecrypting. An array of one element,
// where that would be 0 / 0, completes normally and its only poll reports the end of the
// phase (100 encrypting, 50 decrypting) when LastProgress differs. Empty array: nothing
// happens, not even a poll.
// Errors: an undimensioned array raises subscript out of range before anything, and so
// does a lower bound above 0; with a lower bound below 0 only elements 0 to u change.
void EncodeByteArray(CipherState& state, ByteArray& array, engine::Poll& poll);
void DecodeByteArray(CipherState& state, ByteArray& array, engine::Poll& poll);

}  // namespace skarnel::cipher
