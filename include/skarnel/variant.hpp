// Arguments and results of calls by name: a tagged value carrying the interface's types.
//
// Integer, Long, Single and Boolean travel by value. A String travels by value (the variant
// holds the skarnel_str) or by reference (it points to the host's skarnel_str variable,
// which the callee only reads). A byte array always travels by reference: the variant points
// to the host's descriptor, and the callee changes the host's bytes in place.
#pragma once

#include <cstdint>

#include "skarnel/abi.hpp"

enum skarnel_type : std::uint16_t {
  SKARNEL_TYPE_EMPTY = 0,  // no value (a result of a member without one)
  SKARNEL_TYPE_INTEGER = 1,
  SKARNEL_TYPE_LONG = 2,
  SKARNEL_TYPE_SINGLE = 3,
  SKARNEL_TYPE_BOOLEAN = 4,  // True is -1, False 0
  SKARNEL_TYPE_STRING = 5,
  SKARNEL_TYPE_STRING_REF = 6,
  SKARNEL_TYPE_BYTES_REF = 7,
};

inline constexpr std::int32_t SKARNEL_UNDIMENSIONED = -1;

// The host's byte array: `count` bytes at `data`, the first one at index `lower_bound`.
// A count of SKARNEL_UNDIMENSIONED is an array that was never dimensioned (no bounds).
struct skarnel_byte_array {
  std::uint8_t* data;
  std::int32_t lower_bound;
  std::int32_t count;
};

struct skarnel_variant {
  skarnel_type type;
  union {
    skarnel_integer integer;
    std::int32_t long_integer;
    skarnel_single single;
    skarnel_boolean boolean;
    skarnel_str string;  // owned by the variant
    skarnel_str* string_ref;
    skarnel_byte_array* bytes_ref;
  };
};

// Releases what the variant owns (a SKARNEL_TYPE_STRING) and makes it empty.
SKARNEL_API void skarnel_variant_clear(skarnel_variant* v);
using skarnel_variant_clear_fn = decltype(&skarnel_variant_clear);
