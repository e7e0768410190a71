// The four entry points of the in-process server and its class object.
#include <windows.h>

#include "com_object.hpp"
#include "registration.hpp"
#include "skarnel/skarnel.h"
// The type library's identities are defined here, once for the DLL.
#include <initguid.h>
// After initguid.h.
#include "skarnel_idl.h"

namespace skarnel::win {
namespace {

class ClassObject final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
      return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The one class object lives as long as the DLL; LockServer keeps the DLL loaded.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IDispatch* object = NewComObject();
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lock ? ++server_locks : --server_locks;
    return S_OK;
  }
};

ClassObject the_class_object;

}  // namespace
}  // namespace skarnel::win

using namespace skarnel::win;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    this_module = instance;
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_clsDecryption)) return CLASS_E_CLASSNOTAVAILABLE;
  return the_class_object.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
  const bool idle =
      live_objects == 0 && server_locks == 0 && skarnel_can_unload_now() == SKARNEL_OK;
  return idle ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  return RegisterServer();
}

STDAPI DllUnregisterServer() {
  return UnregisterServer();
}
