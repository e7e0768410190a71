// HuffmanDecode on arbitrary blocks: it ends with the decoded bytes, status 5, or one of the
// decoder's run-time errors, and a block it does not decode stays as it was.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compress/he3.hpp"
#include "engine/poll.hpp"
#include "fuzz_support.hpp"

using namespace skarnel;

namespace {

// Reads bytes 5 to 8 as a little-endian signed length: 05 01 00 00 gives 261. The caller must
// first make sure the block has nine bytes. The top byte is widened to unsigned because shifting
// 0x80 or more by 24 would not fit an int.
std::int32_t LengthField(const std::vector<std::uint8_t>& block) {
  return static_cast<std::int32_t>(block[5] | block[6] << 8 | block[7] << 16 |
                                   static_cast<std::uint32_t>(block[8]) << 24);
}

std::uint8_t Xor(const std::vector<std::uint8_t>& bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes) x ^= b;
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // HuffmanDecode works on buffer in place, so this copy keeps the input for the comparisons
  // below.
  const std::vector<std::uint8_t> block(data, data + size);
  std::vector<std::uint8_t> buffer = block;
  Integer last_progress = 0;
  Boolean abort = kFalse;
  HostHooks hooks = fuzz::CheckedHooks();
  engine::Poll poll(last_progress, abort, hooks);
  Integer status = 0;

  bool decoded =
      fuzz::Expect([&] { compress::HuffmanDecode(buffer, static_cast<Long>(size), poll, status); },
                   fuzz::kDecodeErrors);
  fuzz::Check(status == 0 || status == 5, "status other than 0 or 5");
  if (!decoded) {
    fuzz::Check(buffer == block, "a failed decode changed the block");
    return 0;
  }
  // This must come before block[2] is read. A stored block is four bytes of identification and
  // then the plain bytes: 48 45 30 0D 61 must give 61.
  fuzz::Check(size >= 4, "a block under four bytes decoded");
  if (block[2] == 0x30) {
    fuzz::Check(buffer == std::vector<std::uint8_t>(block.begin() + 4, block.end()),
                "stored block not unpacked to its bytes");
    fuzz::Check(status == 0, "stored block set a status");
    return 0;
  }
  // LengthField reads up to block[8], hence the size test first.
  fuzz::Check(block[2] == 0x33 && size >= 9, "coded block accepted without its header");
  std::int32_t n = LengthField(block);
  if (n == 0) {
    fuzz::Check(buffer == block && status == 0, "block of length 0 not left unchanged");
    return 0;
  }
  fuzz::Check(buffer.size() <= static_cast<std::size_t>(n), "more bytes than the length field");
  // Status 5 stands for a short output or a wrong checksum, so the two exact checks apply to
  // status 0 alone.
  if (status == 0) {
    fuzz::Check(buffer.size() == static_cast<std::size_t>(n), "short output without status 5");
    fuzz::Check(Xor(buffer) == block[4], "checksum mismatch without status 5");
  }
  return 0;
}
