#include "registration.hpp"

#include <olectl.h>

#include <string>

#include "com_object.hpp"
#include "skarnel_idl.h"

namespace skarnel::win {
namespace {

constexpr wchar_t kProgId[] = L"Skarnel.clsDecryption";

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring ClassKey() {
  return L"CLSID\\" + GuidText(CLSID_clsDecryption);
}

// Sets the value `name` (the default value when null) of HKCR\`key`, creating the key.
LSTATUS SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status;
}

LSTATUS DeleteTree(const std::wstring& key) {
  const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return ERROR_SUCCESS;
  }
  return status;
}

}  // namespace

HRESULT RegisterServer() {
  const std::wstring path = ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  const std::wstring clsid = GuidText(CLSID_clsDecryption);
  const std::wstring entries[][3] = {
      {ClassKey(), L"", kProgId},
      {ClassKey() + L"\\InprocServer32", L"", path},
      {ClassKey() + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {ClassKey() + L"\\ProgID", L"", kProgId},
      {ClassKey() + L"\\TypeLib", L"", GuidText(LIBID_Skarnel)},
      {ClassKey() + L"\\Version", L"", L"1.0"},
      {kProgId, L"", kProgId},
      {std::wstring(kProgId) + L"\\CLSID", L"", clsid},
  };
  for (const auto& entry : entries) {
    const wchar_t* name = entry[1].empty() ? nullptr : entry[1].c_str();
    if (SetValue(entry[0], name, entry[2]) != ERROR_SUCCESS) {
      UnregisterServer();
      return SELFREG_E_CLASS;
    }
  }
  // Registering the type library also registers its interface.
  ITypeLib* library = nullptr;
  const HRESULT hr = LoadOwnTypeLibrary(&library, REGKIND_REGISTER);
  if (FAILED(hr)) {
    UnregisterServer();
    return SELFREG_E_TYPELIB;
  }
  library->Release();
  return S_OK;
}

HRESULT UnregisterServer() {
  const SYSKIND bitness = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
  // A type library that is not registered (any more) is no failure.
  UnRegisterTypeLib(LIBID_Skarnel, 1, 0, LOCALE_NEUTRAL, bitness);
  const bool keys = DeleteTree(ClassKey()) == ERROR_SUCCESS && DeleteTree(kProgId) == ERROR_SUCCESS;
  return keys ? S_OK : SELFREG_E_CLASS;
}

}  // namespace skarnel::win
