// Checked arithmetic: conversions to the interface's 16- and 32-bit integers that raise
// the overflow error instead of wrapping, and rounding with halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/errors.hpp"
#include "skarnel/types.hpp"

namespace skarnel::platform {

inline Integer ToInteger(std::int64_t v) {
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max()) {
    RaiseOverflow();
  }
  return static_cast<Integer>(v);
}

inline Long ToLong(std::int64_t v) {
  if (v < std::numeric_limits<Long>::min() || v > std::numeric_limits<Long>::max()) {
    RaiseOverflow();
  }
  return static_cast<Long>(v);
}

// Nearest integer, halves to even (2.5 gives 2, 3.5 gives 4). NaN and infinities have no
// nearest value and raise overflow, as does a result out of the target's range.
inline double RoundHalfEven(double x) {
  double r = std::floor(x);
  double diff = x - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return r;
}

inline Integer RoundToInteger(double x) {
  if (!std::isfinite(x)) RaiseOverflow();
  double r = RoundHalfEven(x);
  if (r < -32768.0 || r > 32767.0) RaiseOverflow();
  return static_cast<Integer>(r);
}

inline Long RoundToLong(double x) {
  if (!std::isfinite(x)) RaiseOverflow();
  double r = RoundHalfEven(x);
  if (r < -2147483648.0 || r > 2147483647.0) RaiseOverflow();
  return static_cast<Long>(r);
}

}  // namespace skarnel::platform
