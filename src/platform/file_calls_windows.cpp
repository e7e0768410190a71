/*
 * Turns Windows error codes into FileError exceptions and gives the Windows file layer its helpers
 * for creating, writing and dating files. An errno value injected by a test is first translated by
 * SystemErrorOf and then takes the same way through Fail and KindOf as an error the system
 * reported. Helpers that make system calls throw on failure, except IsDirectory, which then
 * answers false.
 */
#include "platform/file_calls_windows.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/errors.hpp"
#include "platform/staging_name.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

struct ErrorKind {
  std::int32_t number;
  std::u16string_view description;
};

// Codes without a case of their own, such as the ERROR_DIRECTORY raised for a directory opened as
// a file, come out as "Path/File access error". The descriptions are string literals, so the views
// in the result never dangle.
ErrorKind KindOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return {error_number::kFileNotFound, u"File not found"};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return {error_number::kPathNotFound, u"Path not found"};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return {error_number::kPermissionDenied, u"Permission denied"};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {error_number::kDiskFull, u"Disk full"};
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return {error_number::kFileAlreadyExists, u"File already exists"};
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return {error_number::kDeviceIo, u"Device I/O error"};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return {error_number::kOutOfMemory, u"Out of memory"};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return {error_number::kBadFileName, u"Bad file name or number"};
    default:
      return {error_number::kPathFileAccess, u"Path/File access error"};
  }
}

}  // namespace

// Several errno values share one code, so a test that wants "Path not found" must inject ENOTDIR:
// ENOENT always becomes "File not found" here.
DWORD SystemErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EIO:
      return ERROR_IO_DEVICE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
    case EINVAL:
      return ERROR_INVALID_NAME;
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

void Fail(DWORD error) {
  const ErrorKind kind = KindOf(error);
  throw FileError(kind.number, String(kErrorSource), String(kind.description),
                  static_cast<int>(error));
}

void CheckInjected(FileOp op) {
  if (int injected = TakeFault(op)) Fail(SystemErrorOf(injected));
}

bool IsDirectory(const fs::path& name) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
  // before the bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

fs::path DirectoryOf(const fs::path& name) {
  fs::path dir = name.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

Handle CreateStagingFile(const fs::path& dir, DWORD access, DWORD share, DWORD flags,
                         fs::path& name) {
  // CREATE_NEW never opens an existing file, so a name already taken only leads to another try
  // with a new one. Every other error ends the loop, or a folder that cannot be written would be
  // tried forever.
  for (;;) {
    name = dir / StagingName();
    HANDLE h = ::CreateFileW(name.c_str(), access, share, nullptr, CREATE_NEW, flags, nullptr);
    if (h != INVALID_HANDLE_VALUE) return Handle(h);
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) Fail(error);
  }
}

void WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile counts in a DWORD, so one call gets at most 1 GiB: 2.5 GiB go out as 1, 1 and 0.5
    // GiB. Each part follows the last at the handle's file position, and each counts as one kWrite
    // for injected faults.
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    Check(FileOp::kWrite,
          [&] { return ::WriteFile(file, bytes.data() + done, part, &n, nullptr); });
    // A call that succeeds without writing anything would otherwise repeat without end.
    if (n == 0) Fail(ERROR_WRITE_FAULT);
    done += n;
  }
}

FILE_BASIC_INFO BasicInfoOf(HANDLE file) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) {
    Fail(::GetLastError());
  }
  return info;
}

// 100 ns ticks from 1601 to 1970.
constexpr std::int64_t k1601To1970 = 116'444'736'000'000'000;

timespec TimespecOf(LARGE_INTEGER t) {
  const std::int64_t since_1970 = t.QuadPart - k1601To1970;
  // For example, 15,000,000 ticks after 1970 give 1 second and 5,000,000 ticks left over, which
  // are 500,000,000 ns.
  return {static_cast<time_t>(since_1970 / 10'000'000),
          static_cast<long>(since_1970 % 10'000'000 * 100)};
}

LARGE_INTEGER SystemTimeOf(const timespec& t) {
  LARGE_INTEGER out;
  // Digits below 100 ns are dropped: 150 ns become one tick.
  out.QuadPart = static_cast<std::int64_t>(t.tv_sec) * 10'000'000 + t.tv_nsec / 100 + k1601To1970;
  return out;
}

}  // namespace skarnel::platform
