// Byte helpers of the HE3 codec: unaligned little-endian loads and stores, the XOR
// checksum, and the bit writer of the sections.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace skarnel::compress {

static_assert(std::endian::native == std::endian::little,
              "the HE3 codec loads words little-endian");

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store64(std::uint8_t* p, std::uint64_t v) {
  std::memcpy(p, &v, sizeof v);
}
inline void Store32(std::uint8_t* p, std::uint32_t v) {
  std::memcpy(p, &v, sizeof v);
}

// The XOR of `n` bytes, eight at a time.
inline std::uint8_t XorBytes(const std::uint8_t* p, std::size_t n) {
  std::uint64_t words = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) words ^= Load64(p + i);
  std::uint8_t x = 0;
  for (; i < n; ++i) x ^= p[i];
  for (int shift = 0; shift < 64; shift += 8) x ^= static_cast<std::uint8_t>(words >> shift);
  return x;
}

// out[i] = map[in[i]] for i < n, eight bytes to a load and a store.
inline void MapBytes(const std::uint8_t* in, std::size_t n,
                     const std::array<std::uint8_t, 256>& map, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t w = Load64(in + i);
    std::uint64_t mapped = 0;
    for (int k = 0; k < 8; ++k) mapped |= std::uint64_t{map[(w >> (8 * k)) & 0xFF]} << (8 * k);
    Store64(out + i, mapped);
  }
  for (; i < n; ++i) out[i] = map[in[i]];
}

// Packs codes into [out, end), first bit into the least significant bit of a byte. Codes
// are at most 56 bits. The writer never touches memory outside its range: bytes that would
// go past its end are dropped, and Put and Finish then return false.
class BitWriter {
 public:
  BitWriter(std::uint8_t* out, std::uint8_t* end) : out_(out), end_(end) {}

  bool Put(std::uint64_t bits, unsigned length) {
    pending_ |= bits << count_;
    count_ += length;
    return Flush();
  }

  // Moves every whole byte of the pending bits out.
  bool Flush() {
    if (end_ - out_ >= 8) {
      Store64(out_, pending_);
      out_ += count_ >> 3;
      pending_ >>= count_ & 56;
      count_ &= 7;
      return true;
    }
    bool fits = true;
    while (count_ >= 8) {
      if (out_ == end_) {
        fits = false;
      } else {
        *out_++ = static_cast<std::uint8_t>(pending_);
      }
      pending_ >>= 8;
      count_ -= 8;
    }
    return fits;
  }

  // Writes the partly filled last byte, its top bits 0.
  bool Finish() {
    const bool fits = count_ == 0 || out_ != end_;
    if (count_ > 0 && fits) *out_++ = static_cast<std::uint8_t>(pending_);
    pending_ = 0;
    count_ = 0;
    return fits;
  }

  std::uint8_t* out() const { return out_; }
  std::uint8_t* end() const { return end_; }
  std::uint64_t pending() const { return pending_; }
  unsigned count() const { return count_; }
  void Restore(std::uint8_t* out, std::uint64_t pending, unsigned count) {
    out_ = out;
    pending_ = pending;
    count_ = count;
  }

 private:
  std::uint8_t* out_;
  std::uint8_t* end_;
  std::uint64_t pending_ = 0;
  unsigned count_ = 0;
};

}  // namespace skarnel::compress
