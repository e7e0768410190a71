/*
 * Counts byte values and XORs all bytes in one pass, eight bytes to a load. With the pair table a
 * load raises four 16-bit counters, and the tail short of a full load goes to the byte tables, so
 * Counts has to merge both. Input may be split into pieces anywhere, because neither result
 * depends on where a pair begins.
 */
#include "compress/he3_histogram.hpp"

#include "compress/he3_bits.hpp"

namespace skarnel::compress {

namespace {

// XOR keeps the eight byte lanes apart, so folding them once at the end equals going byte by byte:
// 0x0301 gives 0x02.
std::uint8_t FoldXor(std::uint64_t words) {
  std::uint8_t x = 0;
  for (int shift = 0; shift < 64; shift += 8) x ^= static_cast<std::uint8_t>(words >> shift);
  return x;
}

}  // namespace

Histogram::Histogram(bool pairs) {
  if (pairs) pairs_.assign(std::size_t{1} << 16, 0);
}

void Histogram::Add(const std::uint8_t* p, Long n) {
  if (pairs_.empty()) {
    AddBytes(p, n);
  } else {
    AddPairs(p, n);
  }
}

void Histogram::AddPairs(const std::uint8_t* p, Long n) {
  std::uint32_t* const pairs = pairs_.data();
  std::uint64_t words = 0;
  Long i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    words ^= w;
    for (int k = 0; k < 4; ++k) ++pairs[(w >> (16 * k)) & 0xFFFF];
  }
  xor_ ^= FoldXor(words);
  AddBytes(p + i, n - i);
}

void Histogram::AddBytes(const std::uint8_t* p, Long n) {
  std::uint64_t words = 0;
  Long i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(p + i);
    words ^= w;
    for (int k = 0; k < 8; ++k) ++bytes_[k][(w >> (8 * k)) & 0xFF];
  }
  xor_ ^= FoldXor(words);
  for (; i < n; ++i) {
    ++bytes_[0][p[i]];
    xor_ ^= p[i];
  }
}

std::array<Long, 256> Histogram::Counts() const {
  std::array<std::uint32_t, 256> sum{};
  for (const auto& table : bytes_) {
    for (int v = 0; v < 256; ++v) sum[v] += table[v];
  }
  // An entry of 2 at 0x4142 adds 2 to the count of 0x42 and 2 to that of 0x41.
  for (std::size_t pair = 0; pair < pairs_.size(); ++pair) {
    sum[pair & 0xFF] += pairs_[pair];
    sum[pair >> 8] += pairs_[pair];
  }
  std::array<Long, 256> counts{};
  for (int v = 0; v < 256; ++v) counts[v] = static_cast<Long>(sum[v]);
  return counts;
}

}  // namespace skarnel::compress
