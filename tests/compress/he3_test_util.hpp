// Helpers of the HE3 tests: hex fixtures and one-call wrappers around the codec.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "compress/he3.hpp"
#include "poll_recorder.hpp"

namespace skarnel::compress::testing {

using Bytes = std::vector<std::uint8_t>;

// "48 45 30 0D" to its bytes.
inline Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

inline Bytes Encoded(Bytes data) {
  PollRecorder host;
  HuffmanEncode(data, static_cast<Long>(data.size()), host.poll);
  return data;
}

inline Bytes Decoded(Bytes block, Integer& status) {
  PollRecorder host;
  HuffmanDecode(block, static_cast<Long>(block.size()), host.poll, status);
  return block;
}

// Inputs over `alphabet` values (all 256 values taken, in random order, when it is 256),
// value k drawn with weight skew^k; skew 1 is uniform.
inline Bytes SkewedInput(std::mt19937& rng, std::size_t size, int alphabet, double skew) {
  std::vector<std::uint8_t> values(256);
  for (int v = 0; v < 256; ++v) values[v] = static_cast<std::uint8_t>(v);
  std::shuffle(values.begin(), values.end(), rng);
  std::vector<double> weights(alphabet);
  for (int k = 0; k < alphabet; ++k) weights[k] = std::pow(skew, k);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  Bytes data(size);
  for (auto& b : data) b = values[pick(rng)];
  return data;
}

inline Bytes Repeat(const Bytes& unit, std::size_t times) {
  Bytes out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

}  // namespace skarnel::compress::testing
