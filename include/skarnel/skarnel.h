/* The C interface of the shared library, in one header that compiles as C11 on its own and
   as C++: the value types and errors every entry point shares, the variants of calls by
   name, the run-time that hosts create objects through, and the dispatch table of an
   object. */
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "skarnel/export.h"

/* ---- Values, strings and errors ---- */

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

/* ---- Variants: the arguments of calls by name ---- */

// Arguments and results of calls by name: a tagged value carrying the interface's types.
//
// Integer, Long, Single and Boolean travel by value. A String travels by value (the variant
// holds the skarnel_str) or by reference (it points to the host's skarnel_str variable,
// which the callee only reads). A byte array always travels by reference: the variant points
// to the host's descriptor, and the callee changes the host's bytes in place.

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

/* ---- The run-time and the component server ---- */

// The in-process component server and the run-time that hosts create objects through.
//
// The server exports four entry points: register, unregister, get class object and can
// unload now. Registering makes the class clsDecryption known to the run-time under its
// class identity, the programmatic identifier "Skarnel.clsDecryption" and the type library
// "Skarnel"; unregistering forgets it. Nothing is persisted: the run-time's table lives in
// the process, guarded by a lock. A host then creates objects by identifier with
// skarnel_create_object, or asks for the class object and lets it create them.
//
// The server can be unloaded exactly when no object and no class object is alive.
// Objects are reference counted: a new reference starts at 1, and the last release
// destroys the object, but never while a call on it is still running (on another thread):
// the object then goes when that call returns. A call, add_ref or release through the
// pointer of a released object fails (SKARNEL_E_RELEASED, or 0 references) and touches no
// other object, as long as fewer than 4096 objects have been released since; after that
// its memory may serve a new object, and the pointer must not be used.

static const skarnel_guid SKARNEL_CLSID_CLSDECRYPTION = {
    0x2B09F679, 0x367A, 0x4E74, {0xAF, 0x14, 0x71, 0x50, 0x10, 0x23, 0xF8, 0xA1}};
// Interfaces: the base (reference counting and interface query), the dispatch interface
// (the base, then name lookup and invoke), the class's own _clsDecryption (the dispatch
// interface, then its members) and the class object's.
static const skarnel_guid SKARNEL_IID_BASE = {
    0x676DC237, 0x6411, 0x481C, {0xBA, 0x9D, 0x95, 0x4A, 0x82, 0x41, 0xCD, 0xC8}};
static const skarnel_guid SKARNEL_IID_DISPATCH = {
    0xEAD91B3A, 0x89D4, 0x45C6, {0xBD, 0x8D, 0x80, 0x1C, 0x7A, 0x82, 0xE1, 0x01}};
static const skarnel_guid SKARNEL_IID_CLSDECRYPTION = {
    0x385FAB83, 0x9C6B, 0x40FB, {0xA1, 0x0D, 0xC9, 0x36, 0x10, 0xA9, 0xD9, 0x8F}};
static const skarnel_guid SKARNEL_IID_CLASS_OBJECT = {
    0x1FB33BB9, 0xBB0B, 0x4D5E, {0xB2, 0x2D, 0x46, 0x8E, 0x89, 0x5A, 0x9C, 0x0C}};

static const char SKARNEL_PROG_ID[] = "Skarnel.clsDecryption";
static const char SKARNEL_TYPE_LIBRARY[] = "Skarnel";

// The class object: makes new objects of its class.
typedef struct skarnel_class_object skarnel_class_object;
typedef struct skarnel_class_object_table {
  skarnel_result (*query_interface)(skarnel_class_object* self, const skarnel_guid* iid,
                                    void** out);
  uint32_t (*add_ref)(skarnel_class_object* self);
  uint32_t (*release)(skarnel_class_object* self);  // returns the references left
  // A new object in its state at creation, as the interface `iid`.
  skarnel_result (*create_instance)(skarnel_class_object* self, const skarnel_guid* iid,
                                    void** out);
} skarnel_class_object_table;
struct skarnel_class_object {
  const skarnel_class_object_table* table;
};

// --- The server's entry points ---

SKARNEL_API skarnel_result skarnel_register_server(void);    // registering twice is harmless
SKARNEL_API skarnel_result skarnel_unregister_server(void);  // so is unregistering twice
// The class object of `clsid` as the interface `iid` (SKARNEL_IID_CLASS_OBJECT or _BASE).
SKARNEL_API skarnel_result skarnel_get_class_object(const skarnel_guid* clsid,
                                                    const skarnel_guid* iid, void** out);
// SKARNEL_OK when no object and no class object is alive, SKARNEL_FALSE otherwise.
SKARNEL_API skarnel_result skarnel_can_unload_now(void);

// --- The run-time ---

typedef struct skarnel_class_info {
  skarnel_guid clsid;
  const char* prog_id;  // static texts, valid while the library is loaded
  const char* type_library;
} skarnel_class_info;

// Looks up a registered class by its programmatic identifier (letter case does not count).
// SKARNEL_E_CLASS_NOT_REGISTERED when no class of that identifier is registered.
SKARNEL_API skarnel_result skarnel_find_class(const char* prog_id, skarnel_class_info* info);
// A new object of the registered class `prog_id`, as the interface `iid`.
SKARNEL_API skarnel_result skarnel_create_object(const char* prog_id, const skarnel_guid* iid,
                                                 void** out);

// Types of the entry points, for a host that looks them up in the loaded library.
typedef SKARNEL_FUNCTION_TYPE(skarnel_register_server) skarnel_register_server_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_unregister_server) skarnel_unregister_server_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_get_class_object) skarnel_get_class_object_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_can_unload_now) skarnel_can_unload_now_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_find_class) skarnel_find_class_fn;
typedef SKARNEL_FUNCTION_TYPE(skarnel_create_object) skarnel_create_object_fn;

/* ---- The dispatch table of an object ---- */

// The dispatch interface _clsDecryption of a clsDecryption object, as a table of functions.
//
// The table opens with the base operations (interface query, reference counting), then the
// dispatch operations (member count, member description, name lookup, invoke), then the 27
// members of the class in their interface order. A host may call a member through its slot
// in the table or by name: find_member maps a name (letter case does not count) to a member
// id, and invoke calls it with its arguments as variants, first argument first.
//
// A property's get and put are two kinds of invoke on the same id; a method is invoked with
// the method kind. Each invoke names exactly one kind.
//
// Every slot returns a skarnel_result. A member that raises a run-time error fails with
// SKARNEL_E_RUNTIME_ERROR and leaves the error's number, source and description for
// skarnel_take_error_info; invoke also copies them into its `error` argument when given.
// Results come back through the last pointer, which is overwritten (whatever it held is not
// released); a string result belongs to the caller. By-reference strings are the caller's
// variables and are only read; the byte arrays of EncodeByteArray and DecodeByteArray are the
// caller's and are changed in place.
//
// An object is called by one thread at a time.

// clang-format off: the macro hides the enumeration from the formatter.
SKARNEL_ENUM(skarnel_invoke_kind, int32_t){
    SKARNEL_INVOKE_METHOD = 1,
    SKARNEL_INVOKE_PROPERTY_GET = 2,
    SKARNEL_INVOKE_PROPERTY_PUT = 4,
};
// clang-format on

// One member as find_member and invoke see it. A property has the kinds GET | PUT, no
// parameters for its get and one value of `result_type` for its put.
typedef struct skarnel_member_info {
  const char* name;
  int32_t member_id;
  int32_t kinds;
  skarnel_type result_type;  // SKARNEL_TYPE_EMPTY when there is no result
  int32_t param_count;
  const skarnel_type* param_types;  // SKARNEL_TYPE_STRING_REF for a string by reference
} skarnel_member_info;

typedef struct skarnel_clsDecryption skarnel_clsDecryption;
typedef skarnel_clsDecryption* skarnel_self;

typedef struct skarnel_clsDecryption_table {
  // Base operations.
  skarnel_result (*query_interface)(skarnel_self self, const skarnel_guid* iid, void** out);
  uint32_t (*add_ref)(skarnel_self self);
  uint32_t (*release)(skarnel_self self);  // returns the references left

  // Dispatch operations. member_info describes the member at `index`, 0 to count - 1.
  skarnel_result (*member_count)(skarnel_self self, int32_t* count);
  skarnel_result (*member_info)(skarnel_self self, int32_t index, const skarnel_member_info** info);
  skarnel_result (*find_member)(skarnel_self self, const char* name, int32_t* member_id);
  // `args` holds `arg_count` arguments, first argument first; `result` (may be null) receives
  // the result, SKARNEL_TYPE_EMPTY for none; `error` (may be null) receives the error.
  skarnel_result (*invoke)(skarnel_self self, int32_t member_id, int32_t kind,
                           skarnel_variant* args, int32_t arg_count, skarnel_variant* result,
                           skarnel_error_info* error);

  // 1-8: the properties.
  skarnel_result (*get_KesmoReturnValue)(skarnel_self self, skarnel_integer* value);
  skarnel_result (*set_KesmoReturnValue)(skarnel_self self, skarnel_integer value);
  skarnel_result (*get_KesmoReturnString)(skarnel_self self, skarnel_str* value);
  skarnel_result (*set_KesmoReturnString)(skarnel_self self, skarnel_str value);
  skarnel_result (*get_AbortKesmoRun)(skarnel_self self, skarnel_boolean* value);
  skarnel_result (*set_AbortKesmoRun)(skarnel_self self, skarnel_boolean value);
  skarnel_result (*get_cse)(skarnel_self self, skarnel_integer* value);
  skarnel_result (*set_cse)(skarnel_self self, skarnel_integer value);

  // 9-27: the methods.
  skarnel_result (*KesmoFile)(skarnel_self self, skarnel_str Source, skarnel_str Target,
                              skarnel_str* Key, skarnel_str* PCC, skarnel_str* result);
  skarnel_result (*EncDataSym)(skarnel_self self, skarnel_str aText, skarnel_str Key,
                               skarnel_str PCC, skarnel_str* result);
  skarnel_result (*DecDataSym)(skarnel_self self, skarnel_str aText, skarnel_str Key,
                               skarnel_str PCC, skarnel_str* result);
  skarnel_result (*SetKey)(skarnel_self self, skarnel_str aKey, skarnel_str aPCC);
  skarnel_result (*EncodeByteArray)(skarnel_self self, skarnel_byte_array* byteArray);
  skarnel_result (*DecodeByteArray)(skarnel_self self, skarnel_byte_array* byteArray);
  skarnel_result (*CheckKesmoFile)(skarnel_self self, skarnel_str Source, skarnel_integer* result);
  skarnel_result (*EncodeString)(skarnel_self self, skarnel_str* TextIn, skarnel_str* KeyString,
                                 skarnel_str* PCMstring, skarnel_str* result);
  skarnel_result (*DecodeString)(skarnel_self self, skarnel_str* TextIn, skarnel_str* KeyString,
                                 skarnel_str* PCMstring, skarnel_str* result);
  skarnel_result (*CheckKesmoText)(skarnel_self self, skarnel_str TextIn, skarnel_integer* result);
  skarnel_result (*RandomFeed)(skarnel_self self, skarnel_single X, skarnel_single Y);
  skarnel_result (*KeyQuality)(skarnel_self self, skarnel_str aKey, skarnel_integer* result);
  skarnel_result (*FileExist)(skarnel_self self, skarnel_str* filename, skarnel_boolean* result);
  skarnel_result (*GetFileExt)(skarnel_self self, skarnel_str* strFile, skarnel_str* result);
  skarnel_result (*GetFilePath)(skarnel_self self, skarnel_str* strFile, skarnel_str* result);
  skarnel_result (*CutFileExt)(skarnel_self self, skarnel_str* strFile, skarnel_str* result);
  skarnel_result (*CutFilePath)(skarnel_self self, skarnel_str* strFile, skarnel_str* result);
  skarnel_result (*IsValidKey)(skarnel_self self, skarnel_str aKey, skarnel_boolean* result);
  skarnel_result (*TrimText)(skarnel_self self, skarnel_str aText, skarnel_str* result);
} skarnel_clsDecryption_table;

struct skarnel_clsDecryption {
  const skarnel_clsDecryption_table* table;
};
