// The byte value that occurs least often among those that occur (the lowest on a tie): the
// tests that change an input between its counting and its coding fill with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::uint8_t RarestValue(const std::vector<std::uint8_t>& bytes) {
  std::array<std::size_t, 256> counts{};
  for (std::uint8_t b : bytes) ++counts[b];
  int rarest = -1;
  for (int v = 0; v < 256; ++v) {
    if (counts[v] > 0 && (rarest < 0 || counts[v] < counts[rarest])) rarest = v;
  }
  return static_cast<std::uint8_t>(rarest);
}
