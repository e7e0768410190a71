// The data section writer of the compressor: packs the codes of the input bytes in input
// order, several codes to each 64-bit store.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compress/he3_bits.hpp"
#include "compress/he3_format.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress {

class DataCoder {
 public:
  // `codes` come from a tree over fewer than 2^31 bytes, so none is longer than 45 bits.
  // `pairs`: code two bytes to a lookup through a 65536-entry table (worth its setup only
  // on large inputs). The section goes to [out, end), which it must fill exactly.
  DataCoder(const CodeTable& codes, bool pairs, std::uint8_t* out, std::uint8_t* end);

  // Codes `n` bytes. False when one of them has no code, or when their codes do not fit
  // before the end of the output: the input is not the one the codes were made for. The
  // coder never writes outside its output.
  [[nodiscard]] bool Put(const std::uint8_t* in, Long n) { return (this->*put_)(in, n); }
  // Writes the partly filled last byte; false when it does not fit.
  [[nodiscard]] bool Finish() { return writer_.Finish(); }

  // Where the next whole byte goes.
  std::uint8_t* out() const { return writer_.out(); }
  // For a section taken away in stretches: the whole bytes written so far are gone, and the
  // section goes on in [out, end), which must have room for what the next calls write.
  void MoveOutput(std::uint8_t* out, std::uint8_t* end) {
    BitWriter moved(out, end);
    moved.Restore(out, writer_.pending(), writer_.count());
    writer_ = moved;
  }

 private:
  using PutFn = bool (DataCoder::*)(const std::uint8_t*, Long);

  // Codes `Group` lookups of `Width` bytes each between two stores.
  template <int Width, int Group>
  bool PutGrouped(const std::uint8_t* in, Long n);
  bool PutWholeBytes(const std::uint8_t* in, Long n);
  static PutFn Choose(unsigned min_length, unsigned max_length, bool pairs);

  // An entry of the tables: the bits of a code (or of two codes, first in the low bits) in
  // the low 56 bits, bit 56 set for a byte without a code, the length in the top 7 bits.
  static constexpr unsigned kCodeBits = 56;
  static constexpr std::uint64_t kBitsMask = (std::uint64_t{1} << kCodeBits) - 1;
  static constexpr std::uint64_t kNoCode = std::uint64_t{1} << kCodeBits;
  static constexpr unsigned kLengthShift = kCodeBits + 1;

  std::array<std::uint64_t, 256> single_{};
  std::vector<std::uint64_t> pair_;
  std::array<std::uint8_t, 256> byte_map_{};
  BitWriter writer_;
  PutFn put_;
};

}  // namespace skarnel::compress
