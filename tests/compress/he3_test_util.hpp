// Helpers of the HE3 tests: hex fixtures and one-call wrappers around the codec.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "compress/he3.hpp"
#include "poll_recorder.hpp"

namespace skarnel::he3::testing {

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

inline Bytes Repeat(const Bytes& unit, std::size_t times) {
  Bytes out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

}  // namespace skarnel::he3::testing
