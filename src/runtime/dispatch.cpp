#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/abi_errors.hpp"
#include "runtime/dispatch_members.hpp"
#include "runtime/objects.hpp"

namespace skarnel::runtime {
namespace {

// The kinds are bits of a mask. A property carries both the get and the put bit, so either request
// passes the mask test in Invoke.
constexpr std::int32_t kMethod = SKARNEL_INVOKE_METHOD;
constexpr std::int32_t kProperty = SKARNEL_INVOKE_PROPERTY_GET | SKARNEL_INVOKE_PROPERTY_PUT;

// The member infos point into these arrays, and DispatchMemberInfo hands those infos to the host,
// so the arrays need static storage.
constexpr skarnel_type kString[] = {SKARNEL_TYPE_STRING};
constexpr skarnel_type kStringRef[] = {SKARNEL_TYPE_STRING_REF};
constexpr skarnel_type kTwoStrings[] = {SKARNEL_TYPE_STRING, SKARNEL_TYPE_STRING};
constexpr skarnel_type kThreeStrings[] = {SKARNEL_TYPE_STRING, SKARNEL_TYPE_STRING,
                                          SKARNEL_TYPE_STRING};
constexpr skarnel_type kThreeStringRefs[] = {SKARNEL_TYPE_STRING_REF, SKARNEL_TYPE_STRING_REF,
                                             SKARNEL_TYPE_STRING_REF};
// The order matches the adapter of KesmoFile, which reads 0 and 1 by value and 2 and 3 by
// reference.
constexpr skarnel_type kFileParams[] = {SKARNEL_TYPE_STRING, SKARNEL_TYPE_STRING,
                                        SKARNEL_TYPE_STRING_REF, SKARNEL_TYPE_STRING_REF};
constexpr skarnel_type kBytesRef[] = {SKARNEL_TYPE_BYTES_REF};
constexpr skarnel_type kPoint[] = {SKARNEL_TYPE_SINGLE, SKARNEL_TYPE_SINGLE};

// Arguments already checked against the member's parameter types.
class Args {
 public:
  // Keeps the caller's array without copying it, so the variants must outlive the call. Build it
  // only after CheckArgument has passed each element.
  explicit Args(skarnel_variant* args) : args_(args) {}

  skarnel_str Str(int i) const {
    const skarnel_variant& v = args_[i];
    // The dereference relies on CheckArgument having refused a null string_ref. The string is only
    // borrowed: nothing here copies or frees it.
    return v.type == SKARNEL_TYPE_STRING_REF ? *v.string_ref : v.string;
  }
  // A string passed by value stands in for a variable of the call's own.
  skarnel_str* StrRef(int i) const {
    skarnel_variant& v = args_[i];
    return v.type == SKARNEL_TYPE_STRING_REF ? v.string_ref : &v.string;
  }
  skarnel_integer Integer(int i) const {
    const skarnel_variant& v = args_[i];
    // The narrowing loses nothing, since CheckArgument has already refused a Long outside the
    // range of an Integer.
    return v.type == SKARNEL_TYPE_LONG ? static_cast<skarnel_integer>(v.long_integer) : v.integer;
  }
  skarnel_boolean Boolean(int i) const { return args_[i].boolean; }
  skarnel_single Single(int i) const {
    const skarnel_variant& v = args_[i];
    // Accepts lets three types through for a Single, and the value must be read from the field
    // that the type names. An Integer 3 arrives as 3.0.
    switch (v.type) {
      case SKARNEL_TYPE_INTEGER:
        return v.integer;
      case SKARNEL_TYPE_LONG:
        return static_cast<skarnel_single>(v.long_integer);
      default:
        return v.single;
    }
  }
  // May return null: CheckArgument tests only the type of a byte array, and the slot itself checks
  // the pointer.
  skarnel_byte_array* Bytes(int i) const { return args_[i].bytes_ref; }

 private:
  skarnel_variant* args_;
};

// The method, or a property's get; `out` may be null.
using Call = skarnel_result (*)(skarnel_self self, const Args& args, skarnel_variant* out);
using Put = skarnel_result (*)(skarnel_self self, const Args& args);

// One row of the table. The address of `info` goes out to the host, so rows must neither move nor
// change.
struct Member {
  skarnel_member_info info;
  Call call;
  Put put;  // null for a method
};

// The adapters go through the same slots as a direct caller, so the pointer checks and string
// conversions in those slots serve both paths.
const skarnel_clsDecryption_table& T() {
  return ObjectTable();
}

// The Deliver functions take the slot's result by reference, so that it is read after the
// slot, called in the same expression, has written it.
skarnel_result DeliverInteger(skarnel_result r, const skarnel_integer& v, skarnel_variant* out) {
  // Negative codes are failures. In that case `out` keeps the cleared state DispatchInvoke gave
  // it.
  if (r >= 0 && out != nullptr) {
    out->type = SKARNEL_TYPE_INTEGER;
    out->integer = v;
  }
  return r;
}
skarnel_result DeliverBoolean(skarnel_result r, const skarnel_boolean& v, skarnel_variant* out) {
  if (r >= 0 && out != nullptr) {
    out->type = SKARNEL_TYPE_BOOLEAN;
    out->boolean = v;
  }
  return r;
}
skarnel_result DeliverString(skarnel_result r, const skarnel_str& s, skarnel_variant* out) {
  // Decides who owns the new string: it passes to `out` on success, and is freed here when the
  // call failed or the caller wants no result. Without the second branch, a call with a null `out`
  // would leak the string.
  if (r >= 0 && out != nullptr) {
    out->type = SKARNEL_TYPE_STRING;
    out->string = s;
  } else {
    skarnel_str_free(s);
  }
  return r;
}

// kSlot selects a field of the table, not a function, so the slot is read from the table at each
// call. The signature equals Call, which lets each instance stand directly in a row.
template <skarnel_result (*skarnel_clsDecryption_table::*kSlot)(skarnel_self, skarnel_str*,
                                                                skarnel_str*)>
skarnel_result CallNameOperation(skarnel_self s, const Args& a, skarnel_variant* out) {
  skarnel_str r = nullptr;
  return DeliverString((T().*kSlot)(s, a.StrRef(0), &r), r, out);
}

// The members in interface order; ids are 101 upwards.
const Member kMembers[] = {
    {{"KesmoReturnValue", 101, kProperty, SKARNEL_TYPE_INTEGER, 0, nullptr},
     [](skarnel_self s, const Args&, skarnel_variant* out) {
       // A slot can fail before it writes its result, so the variable starts with a defined value.
       // The other adapters do the same.
       skarnel_integer v = 0;
       return DeliverInteger(T().get_KesmoReturnValue(s, &v), v, out);
     },
     [](skarnel_self s, const Args& a) { return T().set_KesmoReturnValue(s, a.Integer(0)); }},
    {{"KesmoReturnString", 102, kProperty, SKARNEL_TYPE_STRING, 0, nullptr},
     [](skarnel_self s, const Args&, skarnel_variant* out) {
       // Null is the empty string, so DeliverString receives a valid value even when the slot
       // fails early.
       skarnel_str v = nullptr;
       return DeliverString(T().get_KesmoReturnString(s, &v), v, out);
     },
     [](skarnel_self s, const Args& a) { return T().set_KesmoReturnString(s, a.Str(0)); }},
    {{"AbortKesmoRun", 103, kProperty, SKARNEL_TYPE_BOOLEAN, 0, nullptr},
     [](skarnel_self s, const Args&, skarnel_variant* out) {
       skarnel_boolean v = 0;
       return DeliverBoolean(T().get_AbortKesmoRun(s, &v), v, out);
     },
     [](skarnel_self s, const Args& a) { return T().set_AbortKesmoRun(s, a.Boolean(0)); }},
    {{"cse", 104, kProperty, SKARNEL_TYPE_INTEGER, 0, nullptr},
     [](skarnel_self s, const Args&, skarnel_variant* out) {
       skarnel_integer v = 0;
       return DeliverInteger(T().get_cse(s, &v), v, out);
     },
     [](skarnel_self s, const Args& a) { return T().set_cse(s, a.Integer(0)); }},
    {{"KesmoFile", 105, kMethod, SKARNEL_TYPE_STRING, 4, kFileParams},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       // Strings 2 and 3 go on as pointers because the slot takes them by reference. If the host
       // passed them by value, StrRef gives the address of the field in its variant.
       skarnel_str r = nullptr;
       return DeliverString(T().KesmoFile(s, a.Str(0), a.Str(1), a.StrRef(2), a.StrRef(3), &r), r,
                            out);
     },
     nullptr},
    {{"EncDataSym", 106, kMethod, SKARNEL_TYPE_STRING, 3, kThreeStrings},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_str r = nullptr;
       return DeliverString(T().EncDataSym(s, a.Str(0), a.Str(1), a.Str(2), &r), r, out);
     },
     nullptr},
    {{"DecDataSym", 107, kMethod, SKARNEL_TYPE_STRING, 3, kThreeStrings},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_str r = nullptr;
       return DeliverString(T().DecDataSym(s, a.Str(0), a.Str(1), a.Str(2), &r), r, out);
     },
     nullptr},
    {{"SetKey", 108, kMethod, SKARNEL_TYPE_EMPTY, 2, kTwoStrings},
     [](skarnel_self s, const Args& a, skarnel_variant*) {
       // The result type is empty, so `out` is ignored and a result variant stays as
       // DispatchInvoke cleared it.
       return T().SetKey(s, a.Str(0), a.Str(1));
     },
     nullptr},
    {{"EncodeByteArray", 109, kMethod, SKARNEL_TYPE_EMPTY, 1, kBytesRef},
     [](skarnel_self s, const Args& a, skarnel_variant*) {
       // The outcome is the change to the host's own bytes, which is why the parameter exists only
       // by reference.
       return T().EncodeByteArray(s, a.Bytes(0));
     },
     nullptr},
    {{"DecodeByteArray", 110, kMethod, SKARNEL_TYPE_EMPTY, 1, kBytesRef},
     [](skarnel_self s, const Args& a, skarnel_variant*) {
       return T().DecodeByteArray(s, a.Bytes(0));
     },
     nullptr},
    {{"CheckKesmoFile", 111, kMethod, SKARNEL_TYPE_INTEGER, 1, kString},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_integer r = 0;
       return DeliverInteger(T().CheckKesmoFile(s, a.Str(0), &r), r, out);
     },
     nullptr},
    {{"EncodeString", 112, kMethod, SKARNEL_TYPE_STRING, 3, kThreeStringRefs},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_str r = nullptr;
       return DeliverString(T().EncodeString(s, a.StrRef(0), a.StrRef(1), a.StrRef(2), &r), r, out);
     },
     nullptr},
    {{"DecodeString", 113, kMethod, SKARNEL_TYPE_STRING, 3, kThreeStringRefs},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_str r = nullptr;
       return DeliverString(T().DecodeString(s, a.StrRef(0), a.StrRef(1), a.StrRef(2), &r), r, out);
     },
     nullptr},
    {{"CheckKesmoText", 114, kMethod, SKARNEL_TYPE_INTEGER, 1, kString},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_integer r = 0;
       return DeliverInteger(T().CheckKesmoText(s, a.Str(0), &r), r, out);
     },
     nullptr},
    {{"RandomFeed", 115, kMethod, SKARNEL_TYPE_EMPTY, 2, kPoint},
     [](skarnel_self s, const Args& a, skarnel_variant*) {
       // Both numbers may come as Integer or Long too, and Single(i) converts them.
       return T().RandomFeed(s, a.Single(0), a.Single(1));
     },
     nullptr},
    {{"KeyQuality", 116, kMethod, SKARNEL_TYPE_INTEGER, 1, kString},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_integer r = 0;
       return DeliverInteger(T().KeyQuality(s, a.Str(0), &r), r, out);
     },
     nullptr},
    {{"FileExist", 117, kMethod, SKARNEL_TYPE_BOOLEAN, 1, kStringRef},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_boolean r = 0;
       return DeliverBoolean(T().FileExist(s, a.StrRef(0), &r), r, out);
     },
     nullptr},
    {{"GetFileExt", 118, kMethod, SKARNEL_TYPE_STRING, 1, kStringRef},
     CallNameOperation<&skarnel_clsDecryption_table::GetFileExt>,
     nullptr},
    {{"GetFilePath", 119, kMethod, SKARNEL_TYPE_STRING, 1, kStringRef},
     CallNameOperation<&skarnel_clsDecryption_table::GetFilePath>,
     nullptr},
    {{"CutFileExt", 120, kMethod, SKARNEL_TYPE_STRING, 1, kStringRef},
     CallNameOperation<&skarnel_clsDecryption_table::CutFileExt>,
     nullptr},
    {{"CutFilePath", 121, kMethod, SKARNEL_TYPE_STRING, 1, kStringRef},
     CallNameOperation<&skarnel_clsDecryption_table::CutFilePath>,
     nullptr},
    {{"IsValidKey", 122, kMethod, SKARNEL_TYPE_BOOLEAN, 1, kString},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_boolean r = 0;
       return DeliverBoolean(T().IsValidKey(s, a.Str(0), &r), r, out);
     },
     nullptr},
    {{"TrimText", 123, kMethod, SKARNEL_TYPE_STRING, 1, kString},
     [](skarnel_self s, const Args& a, skarnel_variant* out) {
       skarnel_str r = nullptr;
       return DeliverString(T().TrimText(s, a.Str(0), &r), r, out);
     },
     nullptr},
};

// Derived from the table, so a new row needs no second edit. The 23 rows have indexes 0 to 22 and
// ids 101 to 123.
constexpr auto kMemberCount = static_cast<std::int32_t>(std::size(kMembers));

// Widens char by char, which is right only for ASCII. Member names and decimal numbers, its only
// inputs here, meet that.
String Wide(std::string_view ascii) {
  return String(ascii.begin(), ascii.end());
}

// Folds the letters A to Z alone and ignores the locale, so a lookup gives the same answer on
// every host. 'K' is 75 and becomes 75 - 65 + 97 = 107, 'k'.
char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  // Equal lengths make each index of `a` valid for `b`, and keep a mere prefix from matching:
  // "Kesmo" does not find "KesmoFile".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Searches by id rather than computing an index from it, so ids need not follow the row order.
// Refuse must not return, as no value follows it.
const Member& MemberById(std::int32_t id) {
  for (const Member& m : kMembers) {
    if (m.info.member_id == id) return m;
  }
  Refuse(SKARNEL_E_UNKNOWN_MEMBER, u"clsDecryption has no member with this id");
}

// Names the expected type for the mismatch message. Both string types share the default, so a new
// parameter type needs its own case or it would be reported as a String.
const char16_t* TypeName(skarnel_type type) {
  switch (type) {
    case SKARNEL_TYPE_INTEGER:
      return u"an Integer";
    case SKARNEL_TYPE_SINGLE:
      return u"a Single";
    case SKARNEL_TYPE_BOOLEAN:
      return u"a Boolean";
    case SKARNEL_TYPE_BYTES_REF:
      return u"a byte array by reference";
    default:
      return u"a String";
  }
}

// States which variant types may stand in for an expected one. Whole numbers pass for a Single,
// but a Single does not pass for an Integer, and text is never turned into a number. Boolean and
// byte arrays must match exactly. Whatever is allowed here must also be handled by the reader in
// Args.
bool Accepts(skarnel_type expected, const skarnel_variant& v) {
  switch (expected) {
    case SKARNEL_TYPE_INTEGER:
      return v.type == SKARNEL_TYPE_INTEGER || v.type == SKARNEL_TYPE_LONG;
    case SKARNEL_TYPE_SINGLE:
      return v.type == SKARNEL_TYPE_SINGLE || v.type == SKARNEL_TYPE_INTEGER ||
             v.type == SKARNEL_TYPE_LONG;
    case SKARNEL_TYPE_STRING:
    case SKARNEL_TYPE_STRING_REF:
      return v.type == SKARNEL_TYPE_STRING || v.type == SKARNEL_TYPE_STRING_REF;
    default:
      return v.type == expected;
  }
}

void CheckArgument(const Member& m, std::int32_t index, skarnel_type expected,
                   const skarnel_variant& v) {
  // Messages count from 1: index 0 of SetKey is reported as "argument 1 of SetKey".
  String where = u"argument " + Wide(std::to_string(index + 1)) + u" of " + Wide(m.info.name);
  if (!Accepts(expected, v)) {
    Refuse(SKARNEL_E_TYPE_MISMATCH, u"Type mismatch: " + where + u" must be " + TypeName(expected));
  }
  // Comes after the type test, since string_ref has meaning only for this type. A valid reference
  // to a null string is allowed and means the empty text.
  if (v.type == SKARNEL_TYPE_STRING_REF && v.string_ref == nullptr) {
    Refuse(SKARNEL_E_INVALID_POINTER, u"The string reference of " + where + u" is null");
  }
  // Compares while the value is still a Long; after the cast in Args::Integer an overflow could no
  // longer be seen. Both limits are themselves accepted.
  if (expected == SKARNEL_TYPE_INTEGER && v.type == SKARNEL_TYPE_LONG &&
      (v.long_integer < std::numeric_limits<skarnel_integer>::min() ||
       v.long_integer > std::numeric_limits<skarnel_integer>::max())) {
    Refuse(SKARNEL_E_ARGUMENT_OVERFLOW, u"Overflow: " + where + u" does not fit an Integer");
  }
}

// Demands exactly one flag. The mask test in Invoke alone would let get and put combined pass for
// a property.
bool IsKind(std::int32_t kind) {
  return kind == SKARNEL_INVOKE_METHOD || kind == SKARNEL_INVOKE_PROPERTY_GET ||
         kind == SKARNEL_INVOKE_PROPERTY_PUT;
}

skarnel_result Invoke(skarnel_self self, std::int32_t member_id, std::int32_t kind,
                      skarnel_variant* args, std::int32_t arg_count, skarnel_variant* result) {
  // Comes first, so that a null, foreign or released object is refused before any argument is
  // looked at. The slot called later takes a hold of its own.
  HeldObject held(self);
  const Member& m = MemberById(member_id);
  if (!IsKind(kind) || (m.info.kinds & kind) == 0) {
    Refuse(SKARNEL_E_WRONG_KIND,
           Wide(m.info.name) + (m.put == nullptr ? u" is a method, not a property"
                                                 : u" is a property, not a method"));
  }
  bool put = kind == SKARNEL_INVOKE_PROPERTY_PUT;
  // A put takes just the new value. A get uses param_count, which is 0 for each property in the
  // table.
  std::int32_t expected = put ? 1 : m.info.param_count;
  // Also stops a negative count, as `expected` is never below 0.
  if (arg_count != expected) {
    Refuse(SKARNEL_E_ARGUMENT_COUNT, u"Wrong number of arguments: " + Wide(m.info.name) +
                                         u" takes " + Wide(std::to_string(expected)) + u", not " +
                                         Wide(std::to_string(arg_count)));
  }
  // A null array is fine for a call without arguments, such as the get of "cse".
  if (arg_count > 0 && args == nullptr) {
    Refuse(SKARNEL_E_INVALID_POINTER, u"The argument array is null");
  }
  // A property has no param_types, so the value of a put is checked against its result_type. All
  // arguments are checked before the member runs, so a bad third one leaves the object untouched.
  for (std::int32_t i = 0; i < arg_count; ++i) {
    CheckArgument(m, i, put ? m.info.result_type : m.info.param_types[i], args[i]);
  }
  Args checked(args);
  // A put delivers nothing, so `result` stays cleared. m.put cannot be null here, because only
  // property rows have the put bit.
  return put ? m.put(self, checked) : m.call(self, checked, result);
}

}  // namespace

skarnel_result DispatchMemberCount(skarnel_self self, std::int32_t* count) {
  return Guarded([&] {
    // Cleared before the object is checked, so the caller reads 0 rather than an old value when
    // the call fails.
    Required(count) = 0;
    HeldObject held(self);
    *count = kMemberCount;
    return SKARNEL_OK;
  });
}

// The index is a position from 0, not a member id. The pointer handed out leads into the constant
// table, so the host must not free it.
skarnel_result DispatchMemberInfo(skarnel_self self, std::int32_t index,
                                  const skarnel_member_info** info) {
  return Guarded([&] {
    Required(info) = nullptr;
    HeldObject held(self);
    if (index < 0 || index >= kMemberCount) {
      Refuse(SKARNEL_E_INVALID_ARGUMENT, u"The member index is out of range");
    }
    *info = &kMembers[index].info;
    return SKARNEL_OK;
  });
}

skarnel_result DispatchFindMember(skarnel_self self, const char* name, std::int32_t* member_id) {
  return Guarded([&] {
    // No member has the id 0, so it can stand for "not found".
    Required(member_id) = 0;
    HeldObject held(self);
    // Must come before the string_view is built, since constructing one from a null pointer is
    // undefined.
    Required(name);
    std::string_view wanted = name;
    for (const Member& m : kMembers) {
      if (SameName(wanted, m.info.name)) {
        *member_id = m.info.member_id;
        return SKARNEL_OK;
      }
    }
    Refuse(SKARNEL_E_UNKNOWN_NAME, u"clsDecryption has no member of this name");
  });
}

skarnel_result DispatchInvoke(skarnel_self self, std::int32_t member_id, std::int32_t kind,
                              skarnel_variant* args, std::int32_t arg_count,
                              skarnel_variant* result, skarnel_error_info* error) {
  // Both outputs are optional and are cleared before anything can fail. The old contents are
  // overwritten, not freed, and the arguments are read only afterwards, so `result` must not be
  // one of the elements of `args`.
  if (result != nullptr) *result = {};
  if (error != nullptr) *error = {};
  skarnel_result r =
      Guarded([&] { return Invoke(self, member_id, kind, args, arg_count, result); });
  // Only a failure fills `error`; after a success it stays cleared.
  if (r < 0 && error != nullptr) CopyLastError(*error);
  return r;
}

}  // namespace skarnel::runtime
