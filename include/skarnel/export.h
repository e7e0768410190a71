/* What the shared library shows: the C entry points (SKARNEL_API) and the public C++
   interface (SKARNEL_CXX_API). Everything else in it is hidden. The C interface,
   skarnel/skarnel.h, also compiles as C11. */
#pragma once

#define SKARNEL_VISIBLE __attribute__((visibility("default")))
#ifdef __cplusplus
#define SKARNEL_API extern "C" SKARNEL_VISIBLE
#define SKARNEL_CXX_API SKARNEL_VISIBLE
/* An enumeration with a fixed underlying type, in C its own integer type. */
#define SKARNEL_ENUM(name, base) enum name : base
#define SKARNEL_FUNCTION_TYPE(function) decltype(&function)
#else
#define SKARNEL_API extern SKARNEL_VISIBLE
#define SKARNEL_ENUM(name, base) \
  typedef base name;             \
  enum name##_values
#define SKARNEL_FUNCTION_TYPE(function) __typeof__(&function)
#endif
