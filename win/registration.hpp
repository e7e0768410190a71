// Registration of the class for the DLL's bitness: the class with its in-process server
// and threading model, the ProgID, the type library and its interface. Unregistering
// removes every key registering wrote.
#pragma once

#include <windows.h>

namespace skarnel::win {

HRESULT RegisterServer();
HRESULT UnregisterServer();

}  // namespace skarnel::win
