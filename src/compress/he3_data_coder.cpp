/*
 * Turns input bytes into a packed bit stream by table lookup. The constructor folds each code and
 * its length into one 64-bit entry, then picks one coding routine from the range of lengths; Put
 * runs that routine for the coder's whole life. Calls continue one stream: bits short of a whole
 * byte stay in the writer between them, so input must arrive in order and Finish comes last.
 */
#include "compress/he3_data_coder.hpp"

#include <algorithm>
#include <cstring>

namespace skarnel::compress {

DataCoder::DataCoder(const CodeTable& codes, bool pairs, std::uint8_t* out, std::uint8_t* end)
    : writer_(out, end) {
  unsigned min_length = kMaxCodeLength;
  unsigned max_length = 0;
  for (int v = 0; v < 256; ++v) {
    const unsigned length = codes[v].Length;
    byte_map_[v] = static_cast<std::uint8_t>(codes[v].Bits[0]);
    if (length == 0) {
      single_[v] = kNoCode;
      continue;
    }
    single_[v] = (std::uint64_t{length} << kLengthShift) | (codes[v].Bits[0] & kBitsMask);
    min_length = std::min(min_length, length);
    max_length = std::max(max_length, length);
  }
  put_ = Choose(min_length, max_length, pairs);
  // This test must agree with Choose: two codes fit 56 bits exactly when its per_store is at least
  // 2. Otherwise a pair routine would read an empty table.
  if (put_ == &DataCoder::PutWholeBytes || !pairs || 2 * max_length > kCodeBits) return;
  pair_.resize(std::size_t{1} << 16);
  for (std::size_t x = 0; x < pair_.size(); ++x) {
    const std::uint64_t first = single_[x & 0xFF];
    const std::uint64_t second = single_[x >> 8];
    const auto first_length = static_cast<unsigned>(first >> kLengthShift);
    const auto second_length = static_cast<unsigned>(second >> kLengthShift);
    // The second code goes above the first: 101 (3 bits) then 01 (2 bits) gives 01101 with length
    // 5. A missing code on either side marks the whole pair.
    pair_[x] = (std::uint64_t{first_length + second_length} << kLengthShift) |
               ((first | second) & kNoCode) | (first & kBitsMask) |
               ((second & kBitsMask) << first_length);
  }
}

DataCoder::PutFn DataCoder::Choose(unsigned min_length, unsigned max_length, bool pairs) {
  if (min_length == 8 && max_length == 8) return &DataCoder::PutWholeBytes;
  constexpr std::array<PutFn, 8> kSingles{
      &DataCoder::PutGrouped<1, 1>, &DataCoder::PutGrouped<1, 2>, &DataCoder::PutGrouped<1, 3>,
      &DataCoder::PutGrouped<1, 4>, &DataCoder::PutGrouped<1, 5>, &DataCoder::PutGrouped<1, 6>,
      &DataCoder::PutGrouped<1, 7>, &DataCoder::PutGrouped<1, 8>};
  constexpr std::array<PutFn, 4> kPairs{&DataCoder::PutGrouped<2, 1>, &DataCoder::PutGrouped<2, 2>,
                                        &DataCoder::PutGrouped<2, 3>, &DataCoder::PutGrouped<2, 4>};
  // A group and the up to 7 pending bits must fit in 64 bits.
  const unsigned per_store = kCodeBits / std::max(max_length, 1u);
  if (pairs && per_store >= 2) return kPairs[std::min(per_store / 2, 4u) - 1];
  return kSingles[std::clamp(per_store, 1u, 8u) - 1];
}

template <int Width, int Group>
bool DataCoder::PutGrouped(const std::uint8_t* in, Long n) {
  // Locals, so that stores through the output do not force reloads.
  const std::uint64_t* const table = Width == 1 ? single_.data() : pair_.data();
  std::uint8_t* out = writer_.out();
  std::uint8_t* const end = writer_.end();
  std::uint64_t pending = writer_.pending();
  unsigned bits = writer_.count();
  std::uint64_t seen = 0;  // every entry looked up, or-ed: kNoCode tells of a byte without
  Long i = 0;
  // Store64 writes 8 bytes however few are complete, so the loop needs that much room.
  for (; i + Width * Group <= n && end - out >= 8; i += Width * Group) {
    for (int g = 0; g < Group; ++g) {
      std::uint64_t code;
      if constexpr (Width == 1) {
        code = table[in[i + g]];
      } else {
        std::uint16_t two;
        // The first byte must land in the low 8 bits, as in the table's index; this holds on a
        // little-endian host.
        std::memcpy(&two, in + i + 2 * g, sizeof two);
        code = table[two];
      }
      seen |= code;
      pending |= (code & kBitsMask) << bits;
      bits += static_cast<unsigned>(code >> kLengthShift);
    }
    Store64(out, pending);
    out += bits >> 3;
    // Drops the whole bytes just stored: 45 bits advance out by 5, shift by 40 and leave 5, which
    // the next store writes again.
    pending >>= bits & 56;
    bits &= 7;
  }
  writer_.Restore(out, pending, bits);
  // Takes the bytes short of a full group and those near the output's end, where Put checks the
  // room code by code.
  for (; i < n; ++i) {
    const std::uint64_t code = single_[in[i]];
    seen |= code;
    if (!writer_.Put(code & kBitsMask, static_cast<unsigned>(code >> kLengthShift))) return false;
  }
  // Missing codes add no bits, so one test at the end suffices; output may already have been
  // written when this fails.
  return (seen & kNoCode) == 0;
}

// Every byte value has a code of 8 bits.
bool DataCoder::PutWholeBytes(const std::uint8_t* in, Long n) {
  if (n > writer_.end() - writer_.out()) return false;
  MapBytes(in, static_cast<std::size_t>(n), byte_map_, writer_.out());
  // No bits can be pending here, since this routine, once chosen, codes every call.
  writer_.Restore(writer_.out() + n, 0, 0);
  return true;
}

}  // namespace skarnel::compress
