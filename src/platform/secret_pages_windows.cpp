#include <windows.h>

#include <new>

#include "platform/secret_pages.hpp"

namespace skarnel::platform {
namespace {

// Windows 10 and later leave registered blocks out of the crash reports they make; older
// systems (and Wine) lack the call, so it is looked up when first needed.
using ExcludeBlock = HRESULT(WINAPI*)(const void*, DWORD);
using IncludeBlock = HRESULT(WINAPI*)(const void*);

struct DumpExclusion {
  ExcludeBlock exclude = nullptr;
  IncludeBlock include = nullptr;
  DumpExclusion() {
    if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
      exclude = reinterpret_cast<ExcludeBlock>(
          reinterpret_cast<void*>(::GetProcAddress(kernel, "WerRegisterExcludedMemoryBlock")));
      include = reinterpret_cast<IncludeBlock>(
          reinterpret_cast<void*>(::GetProcAddress(kernel, "WerUnregisterExcludedMemoryBlock")));
    }
  }
};

const DumpExclusion& Exclusion() {
  static const DumpExclusion exclusion;
  return exclusion;
}

}  // namespace

std::size_t PageSize() {
  static const std::size_t page = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
  }();
  return page;
}

void* MapSecretPages(std::size_t length) {
  void* block = ::VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  ::VirtualLock(block, length);  // beyond the working set's bound the block stays unlocked
  if (Exclusion().exclude) Exclusion().exclude(block, static_cast<DWORD>(length));
  return block;
}

void UnmapSecretPages(void* block, std::size_t length) noexcept {
  if (Exclusion().include) Exclusion().include(block);
  ::VirtualUnlock(block, length);
  ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace skarnel::platform
