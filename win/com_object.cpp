/*
 * Puts a COM IDispatch shell around a runtime object that is reached through its function table,
 * so that script hosts can call it by name. NewComObject gets the object from the runtime's class
 * factory and hands its reference to a ComObject, which gives it back when its own count reaches
 * zero. A host turns a name into an id with GetIDsOfNames; Invoke then checks the call against the
 * member's description, binds the arguments, calls the table and translates the outcome. The type
 * information comes from the type library in the module's own file, so the module handle must be
 * set first.
 */
#include "com_object.hpp"

#include <memory>
#include <new>
#include <string>

#include "com_variants.hpp"
#include "host_hooks.hpp"
#include "skarnel/skarnel.h"
#include "skarnel_idl.h"

namespace skarnel::win {

// While this is null, GetModuleFileNameW gives the path of the process's executable instead of
// this module's.
HMODULE this_module = nullptr;
// Atomic, as objects may be made and released on different threads.
std::atomic<long> live_objects{0};
std::atomic<long> server_locks{0};

// Empty on failure and also when the path was cut: a returned length of MAX_PATH means that it
// didn't fit, so 259 characters are the longest accepted.
std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(this_module, path, MAX_PATH);
  return length == 0 || length == MAX_PATH ? std::wstring() : std::wstring(path, length);
}

// On success the caller owns a reference to the library and has to release it.
HRESULT LoadOwnTypeLibrary(ITypeLib** library, REGKIND kind) {
  const std::wstring path = ModulePath();
  if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
  return LoadTypeLibEx(path.c_str(), kind, library);
}

namespace {

// Customary run-time error numbers travel as HRESULTs of the control facility, as script
// hosts expect them; numbers in the component range are HRESULTs already.
SCODE ScodeOf(std::int32_t number) {
  // For example 53 becomes 0x800A0035. Zero, negative numbers and those above 0xFFFF pass
  // unchanged.
  if (number > 0 && number <= 0xFFFF) return MAKE_SCODE(SEVERITY_ERROR, FACILITY_CONTROL, number);
  return number;
}

// Negative codes without a case of their own become E_FAIL, the rest S_OK. Invoke handles
// SKARNEL_E_RUNTIME_ERROR before it comes here, since that one carries texts.
HRESULT FromRuntime(skarnel_result result) {
  switch (result) {
    case SKARNEL_E_UNKNOWN_NAME:
      return DISP_E_UNKNOWNNAME;
    case SKARNEL_E_UNKNOWN_MEMBER:
    case SKARNEL_E_WRONG_KIND:
      return DISP_E_MEMBERNOTFOUND;
    case SKARNEL_E_ARGUMENT_COUNT:
      return DISP_E_BADPARAMCOUNT;
    case SKARNEL_E_TYPE_MISMATCH:
      return DISP_E_TYPEMISMATCH;
    case SKARNEL_E_ARGUMENT_OVERFLOW:
      return DISP_E_OVERFLOW;
    case SKARNEL_E_INVALID_POINTER:
      return E_POINTER;
    case SKARNEL_E_INVALID_ARGUMENT:
      return E_INVALIDARG;
    case SKARNEL_E_OUT_OF_MEMORY:
      return E_OUTOFMEMORY;
    case SKARNEL_E_NO_INTERFACE:
      return E_NOINTERFACE;
    default:
      return result < 0 ? E_FAIL : S_OK;
  }
}

// The kind of call `flags` asks of a member with the kinds `kinds`, or 0.
std::int32_t KindOf(WORD flags, std::int32_t kinds) {
  // A put is decided first and has no fallback: for a member that can't be put the result is 0,
  // even if other flags are set.
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    return kinds & SKARNEL_INVOKE_PROPERTY_PUT;
  }
  // Hosts that can't tell a property from a call without arguments send both flags; the get wins
  // if the member has one, otherwise the method is tried.
  if ((flags & DISPATCH_PROPERTYGET) && (kinds & SKARNEL_INVOKE_PROPERTY_GET)) {
    return SKARNEL_INVOKE_PROPERTY_GET;
  }
  if ((flags & DISPATCH_METHOD) && (kinds & SKARNEL_INVOKE_METHOD)) return SKARNEL_INVOKE_METHOD;
  return 0;
}

// Owns one reference to the runtime object and, once asked for, one to the type info; both go in
// the destructor.
class ComObject final : public IDispatch {
 public:
  // Takes over the caller's reference, so there is no add-reference here.
  explicit ComObject(skarnel_clsDecryption* object) : object_(object) {
    ++live_objects;
    InstallHostHooks(object_);
  }
  ~ComObject() {
    if (type_info_) type_info_->Release();
    object_->table->release(object_);
    --live_objects;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // All three ids get the same pointer, since a dispinterface is called through IDispatch.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, DIID__clsDecryption)) {
      return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the members are gone after `delete this`.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    // Loaded at the first request and kept. A failed load leaves the pointer null, so the next
    // request tries again.
    if (type_info_ == nullptr) {
      ITypeLib* library = nullptr;
      HRESULT hr = LoadOwnTypeLibrary(&library);
      if (FAILED(hr)) return hr;
      hr = library->GetTypeInfoOfGuid(DIID__clsDecryption, &type_info_);
      // Released before the result is checked, so that a failed lookup doesn't leak the library.
      library->Release();
      if (FAILED(hr)) return hr;
    }
    // This reference is the caller's; the one from the lookup stays with the object.
    type_info_->AddRef();
    *info = type_info_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    if (count == 0) return S_OK;
    // Set before the lookup, so that the failures below leave defined ids.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Member names are ASCII; any other character names no member.
    std::string name;
    // Only the first name is a member; further ones would name arguments. With two names the
    // member's id is still filled in, but the call returns DISP_E_UNKNOWNNAME.
    for (const OLECHAR* c = names[0]; *c; ++c) {
      if (*c > 0x7F) return DISP_E_UNKNOWNNAME;
      name.push_back(static_cast<char>(*c));
    }
    std::int32_t id = 0;
    if (object_->table->find_member(object_, name.c_str(), &id) < 0) return DISP_E_UNKNOWNNAME;
    ids[0] = id;
    // The members take no named arguments.
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* arg_error) override {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (params == nullptr) return E_POINTER;
    const skarnel_member_info* member = FindMember(id);
    if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
    const std::int32_t kind = KindOf(flags, member->kinds);
    if (kind == 0) return DISP_E_MEMBERNOTFOUND;
    const bool put = kind == SKARNEL_INVOKE_PROPERTY_PUT;
    // A put passes its value as the one argument named DISPID_PROPERTYPUT. The count is tested
    // first, so the array of names isn't read when it is empty.
    if (put ? (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            : params->cNamedArgs != 0) {
      return DISP_E_NONAMEDARGS;
    }
    const UINT expected = put ? 1 : static_cast<UINT>(member->param_count);
    if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;

    // The host's arguments come last first.
    std::unique_ptr<BoundArgument[]> bound(new (std::nothrow) BoundArgument[expected + 1]);
    if (!bound) return E_OUTOFMEMORY;
    // Without memory this gives null and an HRESULT, not an exception across the COM boundary. The
    // bound arguments stay alive until after the call, as the values in `args` come from them.
    std::unique_ptr<skarnel_variant[]> args(new (std::nothrow) skarnel_variant[expected + 1]);
    if (!args) return E_OUTOFMEMORY;
    for (UINT i = 0; i < expected; ++i) {
      // With three arguments the first parameter is at host index 2 and the last at 0.
      const UINT host_index = expected - 1 - i;
      // The value of a put has no parameter entry; its type is that of the property itself.
      const skarnel_type type = put ? member->result_type : member->param_types[i];
      if (HRESULT hr = bound[i].Bind(&params->rgvarg[host_index], type); FAILED(hr)) {
        // The host expects the index in its own array, not the parameter's position.
        if (arg_error) *arg_error = host_index;
        return hr;
      }
      args[i] = bound[i].value();
    }

    skarnel_variant out{};
    skarnel_error_info error{};
    const skarnel_result r = object_->table->invoke(
        object_, id, kind, args.get(), static_cast<std::int32_t>(expected), &out, &error);
    if (r == SKARNEL_E_RUNTIME_ERROR) {
      if (exception) {
        *exception = {};
        // The host receives these strings and frees them. The runtime's error info must be cleared
        // only after they are made.
        exception->bstrSource = ToBstr(error.source);
        exception->bstrDescription = ToBstr(error.description);
        exception->scode = ScodeOf(error.number);
      }
      skarnel_error_info_clear(&error);
      return DISP_E_EXCEPTION;
    }
    skarnel_error_info_clear(&error);
    if (r < 0) return FromRuntime(r);
    HRESULT hr = S_OK;
    // A host may pass no result; `out` is cleared in either case, also when the conversion fails.
    if (result) hr = ToVariant(out, result);
    skarnel_variant_clear(&out);
    return hr;
  }

 private:
  // Gives null for an unknown id. The count starts at 0, so the loop is skipped if the call
  // doesn't set it.
  const skarnel_member_info* FindMember(DISPID id) const {
    std::int32_t count = 0;
    object_->table->member_count(object_, &count);
    for (std::int32_t i = 0; i < count; ++i) {
      const skarnel_member_info* info = nullptr;
      if (object_->table->member_info(object_, i, &info) >= 0 && info->member_id == id) {
        return info;
      }
    }
    return nullptr;
  }

  // Starts at one, the reference that NewComObject returns to its caller.
  std::atomic<ULONG> refs_{1};
  skarnel_clsDecryption* object_;
  ITypeInfo* type_info_ = nullptr;
};

}  // namespace

// Null when the factory, the object or the shell can't be made; otherwise the caller owns the one
// reference.
IDispatch* NewComObject() {
  void* factory = nullptr;
  if (skarnel_get_class_object(&SKARNEL_CLSID_CLSDECRYPTION, &SKARNEL_IID_CLASS_OBJECT, &factory) <
      0) {
    return nullptr;
  }
  auto* class_object = static_cast<skarnel_class_object*>(factory);
  void* made = nullptr;
  const skarnel_result r =
      class_object->table->create_instance(class_object, &SKARNEL_IID_CLSDECRYPTION, &made);
  // The factory is needed for this one object only and is released whether or not that was made.
  class_object->table->release(class_object);
  if (r < 0) return nullptr;
  auto* object = static_cast<skarnel_clsDecryption*>(made);
  IDispatch* shell = new (std::nothrow) ComObject(object);
  // Without a shell no destructor will give the object back, so its reference is released here.
  if (shell == nullptr) object->table->release(object);
  return shell;
}

}  // namespace skarnel::win
