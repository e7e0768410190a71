// HE3 blocks: the stored form (48 45 30 0D, then the bytes) and the Huffman-coded form
// (48 45 33 0D, checksum, length, code lengths, code section, data section).
#pragma once

#include <cstdint>
#include <vector>

#include "component/poll.hpp"
#include "skarnel/types.hpp"

namespace skarnel::he3 {

// Replaces `buffer` by the HE3 block of its first `buffer_len` bytes. On abort (a poll step
// found the flag set) the buffer is left untouched.
void HuffmanEncode(std::vector<std::uint8_t>& buffer, Long buffer_len, component::Poll& poll);

// Replaces the block in the first `buffer_len` bytes of `buffer` by the bytes it holds.
// Sets `status` to 5 when they do not match the checksum (or come out short). On abort,
// and on every error, the buffer still holds the block.
void HuffmanDecode(std::vector<std::uint8_t>& buffer, Long buffer_len, component::Poll& poll,
                   Integer& status);

// The same over texts of one-byte characters (KeyBytes and back).
String CompressString(const String& text, component::Poll& poll);
String DecompressString(const String& text, component::Poll& poll, Integer& status);

}  // namespace skarnel::he3
