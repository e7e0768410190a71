// The member slots of the object's table: each checks its pointers, converts its arguments,
// calls the member of clsDecryption and hands back the result.
#include <algorithm>
#include <utility>

#include "platform/secret_memory.hpp"
#include "runtime/abi_errors.hpp"
#include "runtime/abi_strings.hpp"
#include "runtime/dispatch_members.hpp"
#include "runtime/objects.hpp"

namespace skarnel::runtime {
namespace {

// Runs `call` on the live object behind `self`, held until it returns.
template <class Call>
skarnel_result OnObject(skarnel_self self, Call&& call) {
  // Guarded encloses the hold as well, so a refused object becomes a result code just like an
  // error from the member. The slots convert their strings inside `call`, and those errors take
  // the same way out.
  return Guarded([&] {
    // If the host drops its last reference while `call` runs, the object lives on until this hold
    // ends, and its destructor then destroys it.
    HeldObject held(self);
    call(*held);
    return SKARNEL_OK;
  });
}

// The value of a by-reference string: the host's variable, only read.
String RefStr(skarnel_str* variable) {
  // The pointer to the variable must not be null, but the variable may hold a null string, which
  // reads as the empty text.
  return FromStr(Required(variable));
}

// A key's copy in the layer, in secret memory, so that the host may change its own string
// while the call runs.
class KeyCopy {
 public:
  explicit KeyCopy(skarnel_str text) : text_(ViewOf(text)) {}
  KeyCopy(const KeyCopy&) = delete;
  KeyCopy& operator=(const KeyCopy&) = delete;
  operator std::u16string_view() const { return text_; }

 private:
  platform::SecretString text_;
};

// The out pointer, emptied before the member runs.
template <class T>
T& Out(T* result) {
  // A null pointer is refused before any work is done. The old value is overwritten, not freed, so
  // a host that reuses a string variable must free its string first.
  T& out = Required(result);
  out = T{};
  return out;
}

ByteArray ToByteArray(const skarnel_byte_array& host) {
  // Tested before the sign, so that the marker for an array without dimensions is not taken for a
  // count.
  if (host.count == SKARNEL_UNDIMENSIONED) return ByteArray();
  if (host.count < 0) Refuse(SKARNEL_E_INVALID_ARGUMENT, u"The byte array has a negative count");
  // An empty array may have null data, as no byte of it is read.
  if (host.count > 0 && host.data == nullptr) {
    Refuse(SKARNEL_E_INVALID_POINTER, u"The byte array has no data");
  }
  // The highest index is lower_bound + count - 1, worked out in 64 bits because the 32-bit sum
  // could overflow. With a lower bound of 2147483640, 8 bytes end at 2147483647 and pass, while 9
  // are refused.
  if (static_cast<std::int64_t>(host.lower_bound) + host.count - 1 > INT32_MAX) {
    Refuse(SKARNEL_E_INVALID_ARGUMENT, u"The byte array's bounds exceed a Long");
  }
  return ByteArray(std::vector<std::uint8_t>(host.data, host.data + host.count), host.lower_bound);
}

// Runs `transform` on a copy of the host's array and copies the bytes back in place, also
// when the transform stops with an error after changing some of them.
void TransformInPlace(skarnel_byte_array* host, clsDecryption& object,
                      void (clsDecryption::*transform)(ByteArray&)) {
  // The transform must keep the number of bytes: the copy back writes as many as the array then
  // holds, into a host buffer that is not enlarged.
  skarnel_byte_array& h = Required(host);
  ByteArray array = ToByteArray(h);
  // Works through its destructor, which runs on a normal return and on an exception alike. It is
  // declared after `array` and so destroyed before it, while the bytes still exist. `from` is a
  // reference, so it sees them as the transform left them.
  struct CopyBack {
    const ByteArray& from;
    skarnel_byte_array& to;
    ~CopyBack() {
      // Without dimensions there is nothing to copy, and the host's data pointer was never
      // checked.
      if (from.Dimensioned()) std::copy(from.bytes().begin(), from.bytes().end(), to.data);
    }
  } copy_back{array, h};
  (object.*transform)(array);
}

skarnel_result GetKesmoReturnValue(skarnel_self self, skarnel_integer* value) {
  return OnObject(self, [&](clsDecryption& o) { Out(value) = o.KesmoReturnValue(); });
}
skarnel_result SetKesmoReturnValue(skarnel_self self, skarnel_integer value) {
  return OnObject(self, [&](clsDecryption& o) { o.KesmoReturnValue(value); });
}
skarnel_result GetKesmoReturnString(skarnel_self self, skarnel_str* value) {
  return OnObject(self, [&](clsDecryption& o) {
    // A statement of its own for the sake of order: in a single assignment the right side would
    // run first, and the host's variable would not yet be empty if NewStr threw.
    auto& out = Out(value);
    out = NewStr(o.KesmoReturnString());
  });
}
skarnel_result SetKesmoReturnString(skarnel_self self, skarnel_str value) {
  // FromStr gives the object a String of its own; the host's string is neither changed nor freed.
  return OnObject(self, [&](clsDecryption& o) { o.KesmoReturnString(FromStr(value)); });
}
skarnel_result GetAbortKesmoRun(skarnel_self self, skarnel_boolean* value) {
  return OnObject(self, [&](clsDecryption& o) { Out(value) = o.AbortKesmoRun(); });
}
skarnel_result SetAbortKesmoRun(skarnel_self self, skarnel_boolean value) {
  return OnObject(self, [&](clsDecryption& o) { o.AbortKesmoRun(value); });
}
skarnel_result GetCse(skarnel_self self, skarnel_integer* value) {
  return OnObject(self, [&](clsDecryption& o) { Out(value) = o.cse(); });
}
skarnel_result SetCse(skarnel_self self, skarnel_integer value) {
  return OnObject(self, [&](clsDecryption& o) { o.cse(value); });
}

skarnel_result KesmoFile(skarnel_self self, skarnel_str Source, skarnel_str Target,
                         skarnel_str* Key, skarnel_str* PCC, skarnel_str* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    KeyCopy key(Required(Key)), pcc(Required(PCC));
    out = NewStr(o.KesmoFile(FromStr(Source), FromStr(Target), key, pcc));
  });
}
skarnel_result EncDataSym(skarnel_self self, skarnel_str aText, skarnel_str Key, skarnel_str PCC,
                          skarnel_str* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    KeyCopy key(Key), pcc(PCC);
    out = NewStr(o.EncDataSym(FromStr(aText), key, pcc));
  });
}
skarnel_result DecDataSym(skarnel_self self, skarnel_str aText, skarnel_str Key, skarnel_str PCC,
                          skarnel_str* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    KeyCopy key(Key), pcc(PCC);
    out = NewStr(o.DecDataSym(FromStr(aText), key, pcc));
  });
}
skarnel_result SetKey(skarnel_self self, skarnel_str aKey, skarnel_str aPCC) {
  return OnObject(self, [&](clsDecryption& o) {
    KeyCopy key(aKey), pcc(aPCC);
    o.SetKey(key, pcc);
  });
}
skarnel_result EncodeByteArray(skarnel_self self, skarnel_byte_array* byteArray) {
  return OnObject(self, [&](clsDecryption& o) {
    TransformInPlace(byteArray, o, &clsDecryption::EncodeByteArray);
  });
}
skarnel_result DecodeByteArray(skarnel_self self, skarnel_byte_array* byteArray) {
  return OnObject(self, [&](clsDecryption& o) {
    TransformInPlace(byteArray, o, &clsDecryption::DecodeByteArray);
  });
}
skarnel_result CheckKesmoFile(skarnel_self self, skarnel_str Source, skarnel_integer* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    out = o.CheckKesmoFile(FromStr(Source));
  });
}
skarnel_result EncodeString(skarnel_self self, skarnel_str* TextIn, skarnel_str* KeyString,
                            skarnel_str* PCMstring, skarnel_str* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    String text = RefStr(TextIn);
    KeyCopy key(Required(KeyString)), pcm(Required(PCMstring));
    out = NewStr(o.EncodeString(text, key, pcm));
  });
}
skarnel_result DecodeString(skarnel_self self, skarnel_str* TextIn, skarnel_str* KeyString,
                            skarnel_str* PCMstring, skarnel_str* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    String text = RefStr(TextIn);
    KeyCopy key(Required(KeyString)), pcm(Required(PCMstring));
    out = NewStr(o.DecodeString(text, key, pcm));
  });
}
skarnel_result CheckKesmoText(skarnel_self self, skarnel_str TextIn, skarnel_integer* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    out = o.CheckKesmoText(FromStr(TextIn));
  });
}
skarnel_result RandomFeed(skarnel_self self, skarnel_single X, skarnel_single Y) {
  return OnObject(self, [&](clsDecryption& o) { o.RandomFeed(X, Y); });
}
skarnel_result KeyQuality(skarnel_self self, skarnel_str aKey, skarnel_integer* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    KeyCopy key(aKey);
    out = o.KeyQuality(key);
  });
}
skarnel_result FileExist(skarnel_self self, skarnel_str* filename, skarnel_boolean* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    out = o.FileExist(RefStr(filename));
  });
}

// The four name operations share one shape.
template <String (clsDecryption::*kOperation)(const String&)>
skarnel_result NameOperation(skarnel_self self, skarnel_str* strFile, skarnel_str* result) {
  // The operation is a template argument, so each one yields a plain function that fits a slot of
  // the table.
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    out = NewStr((o.*kOperation)(RefStr(strFile)));
  });
}

skarnel_result IsValidKey(skarnel_self self, skarnel_str aKey, skarnel_boolean* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    KeyCopy key(aKey);
    out = o.IsValidKey(key);
  });
}
skarnel_result TrimText(skarnel_self self, skarnel_str aText, skarnel_str* result) {
  return OnObject(self, [&](clsDecryption& o) {
    auto& out = Out(result);
    out = NewStr(o.TrimText(FromStr(aText)));
  });
}

// The entries are matched to the fields by position alone. Many slots share a signature,
// EncDataSym and DecDataSym for example, so swapping two of them would compile and silently call
// the wrong member. Keep the order of skarnel_clsDecryption_table.
constexpr skarnel_clsDecryption_table kTable = {
    QueryObjectInterface,
    AddObjectRef,
    ReleaseObject,
    DispatchMemberCount,
    DispatchMemberInfo,
    DispatchFindMember,
    DispatchInvoke,
    GetKesmoReturnValue,
    SetKesmoReturnValue,
    GetKesmoReturnString,
    SetKesmoReturnString,
    GetAbortKesmoRun,
    SetAbortKesmoRun,
    GetCse,
    SetCse,
    KesmoFile,
    EncDataSym,
    DecDataSym,
    SetKey,
    EncodeByteArray,
    DecodeByteArray,
    CheckKesmoFile,
    EncodeString,
    DecodeString,
    CheckKesmoText,
    RandomFeed,
    KeyQuality,
    FileExist,
    NameOperation<&clsDecryption::GetFileExt>,
    NameOperation<&clsDecryption::GetFilePath>,
    NameOperation<&clsDecryption::CutFileExt>,
    NameOperation<&clsDecryption::CutFilePath>,
    IsValidKey,
    TrimText,
};

}  // namespace

// Returns a reference to the one table, never a copy: objects.cpp recognises an object by
// comparing its table pointer with this address.
const skarnel_clsDecryption_table& ObjectTable() {
  return kTable;
}

}  // namespace skarnel::runtime
