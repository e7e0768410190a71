// What the Windows file layer's sources share: a handle that closes itself, the failure of a
// call as the run-time error of its kind, and the file information they read and set.
#pragma once

#include <windows.h>

#include <ctime>

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

#include "platform/file_faults.hpp"

// windows.h names its wide functions through macros that would stand for the layer's own.
#undef DeleteFile

namespace skarnel::platform {

// The system error a test's errno value stands for.
DWORD SystemErrorOf(int error);
// Raises the run-time error of the kind of the system error `error`.
[[noreturn]] void Fail(DWORD error);
// Fails a call of kind `op` as injected.
void CheckInjected(FileOp op);

// Makes `call`, of kind `op`, unless a fault is injected in its place; fails as the system
// reports when it returns false.
template <class Call>
void Check(FileOp op, Call&& call) {
  CheckInjected(op);
  if (!call()) Fail(::GetLastError());
}

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(h_, other.h_);
    return *this;
  }
  HANDLE get() const { return h_; }
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  BOOL Close() { return ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)); }

 private:
  HANDLE h_;
};

bool IsDirectory(const std::filesystem::path& name);
// The folder that `name` is in: "." for a name without one.
std::filesystem::path DirectoryOf(const std::filesystem::path& name);

// Creates a new file under a fresh name in `dir`, one that IsStagingName knows, with
// CreateFileW's `access`, `share` and `flags`; sets `name` to its path.
Handle CreateStagingFile(const std::filesystem::path& dir, DWORD access, DWORD share, DWORD flags,
                         std::filesystem::path& name);

void WriteAll(HANDLE file, std::span<const std::uint8_t> bytes);
FILE_BASIC_INFO BasicInfoOf(HANDLE file);

// Times as the attributes hold them, and as the system counts them (100 ns since 1601).
timespec TimespecOf(LARGE_INTEGER t);
LARGE_INTEGER SystemTimeOf(const timespec& t);

}  // namespace skarnel::platform
