// HE3 blocks: the stored form (48 45 30 0D, then the bytes) and the Huffman-coded form
// (48 45 33 0D, checksum, length, code lengths, code section, data section).
//
// Both directions poll through `poll` at fixed byte intervals; an abort there returns
// normally with the buffer untouched. Errors are RuntimeErrors and leave the buffer as it
// was: subscript out of range for a length beyond the array and for every malformed block,
// overflow for an input whose data section would exceed 2^31 - 1 bits, and the component
// error 0x80040000 from "HuffmanDecode()" for a block without an HE3 identification.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress {

// Replaces `buffer` by the HE3 block of its first `buffer_len` bytes. On abort (a poll step
// found the flag set) the buffer is left untouched.
void HuffmanEncode(std::vector<std::uint8_t>& buffer, Long buffer_len, engine::Poll& poll);

// Replaces the block in the first `buffer_len` bytes of `buffer` by the bytes it holds.
// Sets `status` to 5 when they do not match the checksum or come out fewer than the block's
// length field says; the bytes are delivered all the same. A length field of 0 leaves the
// block as it is. On abort, and on every error, the buffer still holds the block.
void HuffmanDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, engine::Poll& poll,
                   Integer& status);

// The same over texts of one-byte characters (KeyBytes and back).
String CompressString(const String& text, engine::Poll& poll);
String DecompressString(const String& text, engine::Poll& poll, Integer& status);

// The least length of a coded block whose first bytes are `head` (the whole block, or at
// least as much of it as its identification, length field and code lengths take): every one
// of its n bytes takes at least the shortest code. Nothing where those bytes tell nothing:
// another identification (a stored block carries no length), a negative length field, or
// value counts and code lengths that no block has.
std::optional<std::int64_t> LeastCodedLength(std::span<const std::uint8_t> head);

}  // namespace skarnel::compress
