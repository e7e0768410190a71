// Reduction modulo a stage size without a branch.
#pragma once

#include <cstddef>

namespace skarnel::cipher {

// x mod N for 0 <= x < 2N: the smaller of x and x - N, as x - N wraps above x when x < N.
// Compiles to a conditional move; a compare-and-subtract would become a data-dependent
// branch.
template <std::size_t N>
inline std::size_t Reduce(std::size_t x) {
  const std::size_t y = x - N;
  return y < x ? y : x;
}

}  // namespace skarnel::cipher
