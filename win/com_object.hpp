// The object a Windows host creates: clsDecryption behind IDispatch, with an Invoke of its
// own over the run-time's member table (by name, letter case ignored, and by dispatch id).
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "skarnel/skarnel.h"

namespace skarnel::win {

// The DLL's module, set when it loads.
extern HMODULE this_module;
// Objects alive and class object locks held: while either is non-zero the DLL stays loaded.
extern std::atomic<long> live_objects;
extern std::atomic<long> server_locks;

// The DLL's file name; empty when it cannot be had (GetLastError says why).
std::wstring ModulePath();

// A new object holding one reference, or nullptr when there is no memory.
IDispatch* NewComObject();

// The type library embedded in the DLL; the caller releases it.
HRESULT LoadOwnTypeLibrary(ITypeLib** library, REGKIND kind = REGKIND_NONE);

}  // namespace skarnel::win
