/*
 * Gives a lower bound for the length of a coded block from its first bytes, or nothing when they
 * cannot begin one. The bound rises as more of the head is there: 11 bytes, then the end of the
 * pairs, then all sections.
 */
#include <algorithm>

#include "compress/he3.hpp"
#include "compress/he3_format.hpp"

namespace skarnel::compress {

std::optional<std::int64_t> LeastCodedLength(std::span<const std::uint8_t> head) {
  if (head.size() < kCodedId.size() ||
      !std::equal(kCodedId.begin(), kCodedId.end(), head.begin())) {
    return std::nullopt;
  }
  if (head.size() < static_cast<std::size_t>(kPairsOffset)) return kPairsOffset;
  auto at = [&](Long i) { return std::int64_t{head[static_cast<std::size_t>(i)]}; };
  const std::int64_t n =
      static_cast<std::int32_t>(at(kLengthOffset) | at(kLengthOffset + 1) << 8 |
                                at(kLengthOffset + 2) << 16 | at(kLengthOffset + 3) << 24);
  const std::int64_t values = at(kValueCountOffset) | at(kValueCountOffset + 1) << 8;
  // The 32-bit cast above makes a length with its top bit set negative, so it is refused here.
  if (n < 0 || values < 2 || values > 256) return std::nullopt;
  const std::int64_t pairs_end = kPairsOffset + 2 * values;
  if (static_cast<std::int64_t>(head.size()) < pairs_end) return pairs_end;
  std::int64_t code_bits = 0, shortest = kMaxCodeLength;
  for (std::int64_t i = kPairsOffset + 1; i < pairs_end; i += 2) {
    if (at(i) == 0) return std::nullopt;
    code_bits += at(i);
    shortest = std::min(shortest, at(i));
  }
  // Each of the n bytes costs at least the shortest code: lengths 1 and 2 with n = 10 give 15 + 1
  // + 2 = 18.
  return pairs_end + (code_bits + 7) / 8 + (n * shortest + 7) / 8;
}

}  // namespace skarnel::compress
