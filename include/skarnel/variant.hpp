// Arguments and results of calls by name: a tagged value carrying the interface's types.
//
// Integer, Long, Single and Boolean travel by value. A String travels by value (the variant
// holds the skarnel_str) or by reference (it points to the host's skarnel_str variable,
// which the callee only reads). A byte array always travels by reference: the variant points
// to the host's descriptor, and the callee changes the host's bytes in place.
#pragma once

#include <stdint.h>

#include "skarnel/abi.hpp"

// clang-format off: the macro hides the enumeration from the formatter.
SKARNEL_ENUM(skarnel_type, uint16_t){
    SKARNEL_TYPE_EMPTY = 0,  // no value (a result of a member without one)
    SKARNEL_TYPE_INTEGER = 1, SKARNEL_TYPE_LONG = 2,       SKARNEL_TYPE_SINGLE = 3,
    SKARNEL_TYPE_BOOLEAN = 4,  // True is -1, False 0
    SKARNEL_TYPE_STRING = 5,  SKARNEL_TYPE_STRING_REF = 6, SKARNEL_TYPE_BYTES_REF = 7,
};
// clang-format on

#define SKARNEL_UNDIMENSIONED ((int32_t)-1)

// The host's byte array: `count` bytes at `data`, the first one at index `lower_bound`.
// A count of SKARNEL_UNDIMENSIONED is an array that was never dimensioned (no bounds).
typedef struct skarnel_byte_array {
  uint8_t* data;
  int32_t lower_bound;
  int32_t count;
} skarnel_byte_array;

typedef struct skarnel_variant {
  skarnel_type type;
  union {
    skarnel_integer integer;
    int32_t long_integer;
    skarnel_single single;
    skarnel_boolean boolean;
    skarnel_str string;  // owned by the variant
    skarnel_str* string_ref;
    skarnel_byte_array* bytes_ref;
  };
} skarnel_variant;

// Releases what the variant owns (a SKARNEL_TYPE_STRING) and makes it empty.
SKARNEL_API void skarnel_variant_clear(skarnel_variant* v);
typedef SKARNEL_FUNCTION_TYPE(skarnel_variant_clear) skarnel_variant_clear_fn;
