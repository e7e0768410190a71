// Value types of the component's interface.
//
// Integer and Long are the 16- and 32-bit signed integers of the interface, Single its
// 32-bit float. Boolean is a 16-bit value whose True is -1 (all bits set) and False 0;
// a flag counts as set only when it holds kTrue. Strings are UTF-16; an absent string and
// an empty one are the same value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skarnel {

using Integer = std::int16_t;
using Long = std::int32_t;
using Single = float;
using Boolean = std::int16_t;
using String = std::u16string;

inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;

constexpr Boolean ToBoolean(bool b) {
  return b ? kTrue : kFalse;
}

// A one-dimensional byte array with its own lower bound. A default-constructed array is
// "never dimensioned" (it has no bounds at all), which is not the same as an empty array
// (lower bound 0, upper bound -1).
class ByteArray {
 public:
  ByteArray() = default;
  explicit ByteArray(std::vector<std::uint8_t> bytes, Long lower_bound = 0)
      : bytes_(std::move(bytes)), lower_bound_(lower_bound) {}

  bool Dimensioned() const { return lower_bound_.has_value(); }
  // REQUIRES: Dimensioned().
  Long LowerBound() const { return *lower_bound_; }
  // REQUIRES: Dimensioned(), and the upper bound fits a Long.
  Long UpperBound() const {
    return static_cast<Long>(*lower_bound_ + (static_cast<std::int64_t>(bytes_.size()) - 1));
  }

  // The elements from the lower bound up; element k is bytes()[k - LowerBound()].
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::optional<Long> lower_bound_;
};

}  // namespace skarnel
