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

#include <cstdint>

#define SKARNEL_API extern "C" __attribute__((visibility("default")))

using skarnel_result = std::int32_t;
// The interface's value types: 16-bit Integer, 16-bit Boolean (True -1), 32-bit Single.
using skarnel_integer = std::int16_t;
using skarnel_boolean = std::int16_t;
using skarnel_single = float;

inline constexpr skarnel_result SKARNEL_OK = 0;
inline constexpr skarnel_result SKARNEL_FALSE = 1;  // success, answer "no"
// A member raised a run-time error; its number and description are in the error info.
inline constexpr skarnel_result SKARNEL_E_RUNTIME_ERROR = -1;
inline constexpr skarnel_result SKARNEL_E_UNKNOWN_NAME = -2;    // no member of that name
inline constexpr skarnel_result SKARNEL_E_UNKNOWN_MEMBER = -3;  // no member of that id
inline constexpr skarnel_result SKARNEL_E_WRONG_KIND = -4;      // e.g. a put on a method
inline constexpr skarnel_result SKARNEL_E_ARGUMENT_COUNT = -5;
inline constexpr skarnel_result SKARNEL_E_TYPE_MISMATCH = -6;
inline constexpr skarnel_result SKARNEL_E_ARGUMENT_OVERFLOW = -7;  // value out of the range
inline constexpr skarnel_result SKARNEL_E_INVALID_POINTER = -8;    // a required pointer is null
inline constexpr skarnel_result SKARNEL_E_INVALID_ARGUMENT = -9;   // e.g. a bad array descriptor
inline constexpr skarnel_result SKARNEL_E_RELEASED = -10;          // call on a released object
inline constexpr skarnel_result SKARNEL_E_NO_INTERFACE = -11;
inline constexpr skarnel_result SKARNEL_E_CLASS_NOT_AVAILABLE = -12;   // not this server's class
inline constexpr skarnel_result SKARNEL_E_CLASS_NOT_REGISTERED = -13;  // unknown identifier
inline constexpr skarnel_result SKARNEL_E_OUT_OF_MEMORY = -14;

// A 128-bit identity of a class or an interface.
struct skarnel_guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};

using skarnel_str = const char16_t*;

// A copy of `length` UTF-16 units at `text` (which may be null when length is 0).
SKARNEL_API skarnel_str skarnel_str_new(const char16_t* text, std::int32_t length);
// A copy of a NUL-terminated UTF-8 text; null when it is not valid UTF-8.
SKARNEL_API skarnel_str skarnel_str_from_utf8(const char* text);
SKARNEL_API std::int32_t skarnel_str_length(skarnel_str s);
// Writes the UTF-8 form with a terminating NUL into `buffer` when it fits in `size` bytes;
// returns the size it needs, terminator included.
SKARNEL_API std::int32_t skarnel_str_to_utf8(skarnel_str s, char* buffer, std::int32_t size);
SKARNEL_API void skarnel_str_free(skarnel_str s);

// The error of a failed call. `number`, `source` and `description` are those of the run-time
// error; the strings belong to the holder (skarnel_error_info_clear releases them).
struct skarnel_error_info {
  skarnel_result result;
  std::int32_t number;
  skarnel_str source;
  skarnel_str description;
};

// Moves the error of the calling thread's last failed call into `info`; SKARNEL_FALSE (and
// an all-zero `info`) when the last call did not fail. Every other call that returns a
// skarnel_result clears the error at its start.
SKARNEL_API skarnel_result skarnel_take_error_info(skarnel_error_info* info);
SKARNEL_API void skarnel_error_info_clear(skarnel_error_info* info);

// Types of these functions, for a host that looks them up in the loaded library.
using skarnel_str_new_fn = decltype(&skarnel_str_new);
using skarnel_str_from_utf8_fn = decltype(&skarnel_str_from_utf8);
using skarnel_str_length_fn = decltype(&skarnel_str_length);
using skarnel_str_to_utf8_fn = decltype(&skarnel_str_to_utf8);
using skarnel_str_free_fn = decltype(&skarnel_str_free);
using skarnel_take_error_info_fn = decltype(&skarnel_take_error_info);
using skarnel_error_info_clear_fn = decltype(&skarnel_error_info_clear);
