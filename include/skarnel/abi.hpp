// The component's binary interface: what every entry point of the shared library shares.
//
// Every entry point has C linkage, returns a skarnel_result (0 or 1 for success, a negative
// code for failure) and never lets an exception out. A failed call leaves its error, with
// the run-time error's number, source and description, for skarnel_take_error_info.
//
// Strings crossing the interface are skarnel_str values: UTF-16 text with its length,
// allocated by the library (skarnel_str_new, skarnel_str_from_utf8, or a result handed out)
// and released by the one who holds it last with skarnel_str_free. A null skarnel_str is the
// empty string. Every skarnel_str passed in must come from the library.
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "skarnel/export.h"

typedef int32_t skarnel_result;
// The interface's value types: 16-bit Integer, 16-bit Boolean (True -1), 32-bit Single.
typedef int16_t skarnel_integer;
typedef int16_t skarnel_boolean;
typedef float skarnel_single;

#define SKARNEL_OK ((skarnel_result)0)
#define SKARNEL_FALSE ((skarnel_result)1)  // success, answer "no"
// A member raised a run-time error; its number and description are in the error info.
#define SKARNEL_E_RUNTIME_ERROR ((skarnel_result)-1)
#define SKARNEL_E_UNKNOWN_NAME ((skarnel_result)-2)    // no member of that name
#define SKARNEL_E_UNKNOWN_MEMBER ((skarnel_result)-3)  // no member of that id
#define SKARNEL_E_WRONG_KIND ((skarnel_result)-4)      // e.g. a put on a method
#define SKARNEL_E_ARGUMENT_COUNT ((skarnel_result)-5)
#define SKARNEL_E_TYPE_MISMATCH ((skarnel_result)-6)
#define SKARNEL_E_ARGUMENT_OVERFLOW ((skarnel_result)-7)  // value out of the range
#define SKARNEL_E_INVALID_POINTER ((skarnel_result)-8)    // a required pointer is null
#define SKARNEL_E_INVALID_ARGUMENT ((skarnel_result)-9)   // e.g. a bad array descriptor
#define SKARNEL_E_RELEASED ((skarnel_result)-10)          // call on a released object
#define SKARNEL_E_NO_INTERFACE ((skarnel_result)-11)
#define SKARNEL_E_CLASS_NOT_AVAILABLE ((skarnel_result)-12)   // not this server's class
#define SKARNEL_E_CLASS_NOT_REGISTERED ((skarnel_result)-13)  // unknown identifier
#define SKARNEL_E_OUT_OF_MEMORY ((skarnel_result)-14)

// A 128-bit identity of a class or an interface.
typedef struct skarnel_guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} skarnel_guid;

typedef const char16_t* skarnel_str;

// A copy of `length` UTF-16 units at `text` (which may be null when length is 0).
SKARNEL_API skarnel_str skarnel_str_new(const char16_t* text, int32_t length);
// A copy of a NUL-terminated UTF-8 text; null when it is not valid UTF-8.
SKARNEL_API skarnel_str skarnel_str_from_utf8(const char* text);
SKARNEL_API int32_t skarnel_str_length(skarnel_str s);
// Writes the UTF-8 form with a terminating NUL into `buffer` when it fits in `size` bytes;
// returns the size it needs, terminator included.
SKARNEL_API int32_t skarnel_str_to_utf8(skarnel_str s, char* buffer, int32_t size);
SKARNEL_API void skarnel_str_free(skarnel_str s);

// The error of a failed call. `number`, `source` and `description` are those of the run-time
// error; the strings belong to the holder (skarnel_error_info_clear releases them).
typedef struct skarnel_error_info {
  skarnel_result result;
  int32_t number;
  skarnel_str source;
  skarnel_str description;
} skarnel_error_info;

// Moves the error of the calling thread's last failed call into `info`; SKARNEL_FALSE (and
// an all-zero `info`) when the last call did not fail. Every other call that returns a
// skarnel_result clears the error at its start.
SKARNEL_API skarnel_result skarnel_take_error_info(skarnel_error_info* info);
SKARNEL_API void skarnel_error_info_clear(skarnel_error_info* info);

// Types of these functions, for a host that looks them up in the loaded library.
typedef SKARNEL_FUNCTION_TYPE(skarnel_str_new) skarnel_str_new_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_str_from_utf8) skarnel_str_from_utf8_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_str_length) skarnel_str_length_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_str_to_utf8) skarnel_str_to_utf8_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_str_free) skarnel_str_free_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_take_error_info) skarnel_take_error_info_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_error_info_clear) skarnel_error_info_clear_fn;
