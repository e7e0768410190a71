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
#pragma once

#include <stdint.h>

#include "skarnel/abi.hpp"
#include "skarnel/variant.hpp"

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
