#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/errors.hpp"
#include "platform/file_faults.hpp"
#include "platform/files.hpp"

// windows.h names its wide functions through macros that would stand for the layer's own.
#undef DeleteFile

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

// The system error a test's errno value stands for.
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

struct ErrorKind {
  std::int32_t number;
  std::u16string_view description;
};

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

// Raises the run-time error of the kind of the system error `error`.
[[noreturn]] void Fail(DWORD error) {
  const ErrorKind kind = KindOf(error);
  throw FileError(kind.number, String(kErrorSource), String(kind.description),
                  static_cast<int>(error));
}

void CheckInjected(FileOp op) {
  if (int injected = TakeFault(op)) Fail(SystemErrorOf(injected));
}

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

bool IsDirectory(const fs::path& name) {
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Others may read, write, rename and delete a file while it is read, as on other systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle OpenForReading(const fs::path& name) {
  HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    Fail(error == ERROR_ACCESS_DENIED && IsDirectory(name) ? ERROR_DIRECTORY : error);
  }
  return Handle(h);
}

// Reads up to `size` bytes into `out` from `at` on; returns how many the file held.
std::size_t ReadUpTo(HANDLE file, std::uint8_t* out, std::size_t size, std::int64_t at) {
  std::size_t done = 0;
  while (done < size) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    const std::uint64_t position = static_cast<std::uint64_t>(at) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD n = 0;
    CheckInjected(FileOp::kRead);
    if (!::ReadFile(file, out + done, part, &n, &where)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      Fail(error);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::vector<std::uint8_t> AllocateBytes(std::size_t size) {
  try {
    return std::vector<std::uint8_t>(size);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
}

void WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    Check(FileOp::kWrite,
          [&] { return ::WriteFile(file, bytes.data() + done, part, &n, nullptr); });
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

FileIdentity IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) Fail(::GetLastError());
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return identity;
}

// Times as the attributes hold them, and as the system counts them (100 ns since 1601).
constexpr std::int64_t k1601To1970 = 116'444'736'000'000'000;

timespec TimespecOf(LARGE_INTEGER t) {
  const std::int64_t since_1970 = t.QuadPart - k1601To1970;
  return {static_cast<time_t>(since_1970 / 10'000'000),
          static_cast<long>(since_1970 % 10'000'000 * 100)};
}

LARGE_INTEGER SystemTimeOf(const timespec& t) {
  LARGE_INTEGER out;
  out.QuadPart = static_cast<std::int64_t>(t.tv_sec) * 10'000'000 + t.tv_nsec / 100 + k1601To1970;
  return out;
}

// Write permission for nobody where the source was read-only; the rest as on other systems.
constexpr mode_t kReadOnlyMode = 0444;
constexpr mode_t kWritableMode = 0666;

FileAttributes AttributesOf(HANDLE file) {
  const FILE_BASIC_INFO info = BasicInfoOf(file);
  return {(info.FileAttributes & FILE_ATTRIBUTE_READONLY) ? kReadOnlyMode : kWritableMode,
          TimespecOf(info.LastWriteTime), 0, 0};
}

fs::path DirectoryOf(const fs::path& name) {
  fs::path dir = name.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

constexpr wchar_t kStagingPrefix[] = L".skarnel-";
constexpr wchar_t kStagingSuffix[] = L".tmp";

// A fresh name in `dir` for a staged file: ".skarnel-PID-RANDOM.tmp".
fs::path StagingName(const fs::path& dir) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  wchar_t unique[64];
  std::swprintf(unique, 64, L"%ls%lu-%016llx%ls", kStagingPrefix,
                static_cast<unsigned long>(::GetCurrentProcessId()),
                static_cast<unsigned long long>(random()), kStagingSuffix);
  return dir / unique;
}

// Renames through the handle, for `kind` of FileRenameInfo or FileRenameInfoEx: `flags` stand
// at the head of the request, where the first form holds its ReplaceIfExists.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplace = 0x1;         // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
constexpr DWORD kRenamePosixSemantics = 0x2;  // FILE_RENAME_FLAG_POSIX_SEMANTICS

bool RenameHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, const std::wstring& target,
                  DWORD flags) {
  const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  std::memcpy(buffer.data(), &flags, sizeof flags);
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), rename->FileName);
  return ::SetFileInformationByHandle(file, kind, rename, static_cast<DWORD>(bytes));
}

bool RenameUnsupported(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Replaces `to`, which someone holds open (the source of an output that takes its name), by
// the open file `file`: the old file is renamed aside, which its readers allow, and deleted
// once the new one has its name; it comes back if that fails. A folder is refused as a path
// error, as on other systems; an old file that cannot move fails as the first rename did.
void ReplaceOpenFile(Handle& file, const fs::path& to, DWORD refused) {
  if (IsDirectory(to)) Fail(ERROR_DIRECTORY);
  const fs::path aside = StagingName(DirectoryOf(to));
  if (!::MoveFileExW(to.c_str(), aside.c_str(), 0)) Fail(refused);
  if (!RenameHandle(file.get(), FileRenameInfo, fs::absolute(to).native(), kRenameReplace)) {
    const DWORD error = ::GetLastError();
    ::MoveFileExW(aside.c_str(), to.c_str(), 0);
    Fail(error);
  }
  ::SetFileAttributesW(aside.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(aside.c_str());
}

// Gives the open file `file` its name `to`, replacing an existing file only with kReplace,
// also one that is open: with the POSIX rename where the file system has it, else by setting
// the open one aside. The rename through the handle needs no second open; where the file
// system refuses it, the file is closed and moved by name, through to the disk.
void Rename(Handle& file, const fs::path& from, const fs::path& to, OnExisting existing) {
  // An injected EOPNOTSUPP stands for a file system that renames no file through its handle.
  const int injected = TakeFault(FileOp::kRename);
  if (injected != 0 && injected != EOPNOTSUPP) Fail(SystemErrorOf(injected));
  const std::wstring target = fs::absolute(to).native();
  const bool replace = existing == OnExisting::kReplace;
  if (injected != 0 ||
      (!(replace && RenameHandle(file.get(), kFileRenameInfoEx, target,
                                 kRenameReplace | kRenamePosixSemantics)) &&
       !RenameHandle(file.get(), FileRenameInfo, target, replace ? kRenameReplace : 0))) {
    const DWORD error = injected != 0 ? ERROR_NOT_SUPPORTED : ::GetLastError();
    if (replace && error == ERROR_ACCESS_DENIED) {
      ReplaceOpenFile(file, to, error);
    } else if (RenameUnsupported(error)) {
      if (!file.Close()) Fail(::GetLastError());
      const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
      if (!::MoveFileExW(from.c_str(), to.c_str(), flags)) Fail(::GetLastError());
      return;
    } else {
      Fail(error);
    }
  }
  if (!file.Close()) Fail(::GetLastError());
}

}  // namespace

// The file being written: a hidden file beside the output, named by IsStagingName, that no
// other process can open until it has the output name (it is shared with nobody), removed
// again unless it was committed.
class StagedFile::Temporary {
 public:
  explicit Temporary(const fs::path& dir) {
    CheckInjected(FileOp::kCreate);
    for (;;) {
      path_ = StagingName(dir);
      HANDLE h = ::CreateFileW(
          path_.c_str(), GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, 0,
          nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        file_ = Handle(h);
        return;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) Fail(error);
    }
  }
  ~Temporary() {
    if (committed_) return;
    file_ = Handle();
    // A commit that failed after the attributes were set may have made it read-only.
    ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  HANDLE get() const { return file_.get(); }

  // Flushes the file, shows it and puts it in place under `name`.
  void Place(const fs::path& name, OnExisting existing, const std::optional<FileAttributes>& from) {
    FILE_BASIC_INFO info = BasicInfoOf(get());
    info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (from) {
      if (!(from->mode & 0222)) info.FileAttributes = FILE_ATTRIBUTE_READONLY;
      info.LastWriteTime = SystemTimeOf(from->modified);
    }
    Check(FileOp::kWrite,
          [&] { return ::SetFileInformationByHandle(get(), FileBasicInfo, &info, sizeof info); });
    Check(FileOp::kFlush, [&] { return ::FlushFileBuffers(get()); });
    Rename(file_, path_, name, existing);
    committed_ = true;
  }

 private:
  fs::path path_;
  Handle file_;
  bool committed_ = false;
};

fs::path NativeName(std::u16string_view name) {
  if (name.find(u'\0') != std::u16string_view::npos) {
    Raise(error_number::kBadFileName, u"Bad file name or number");
  }
  return fs::path(std::wstring(name.begin(), name.end()));
}

std::int64_t FileLength(const fs::path& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  Check(FileOp::kLength,
        [&] { return ::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data); });
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Fail(ERROR_DIRECTORY);
  return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

std::vector<std::uint8_t> ReadFirstBytes(const fs::path& name, std::size_t count) {
  Handle file = OpenForReading(name);
  std::vector<std::uint8_t> bytes = AllocateBytes(count);
  bytes.resize(ReadUpTo(file.get(), bytes.data(), count, 0));
  return bytes;
}

namespace {

// The layer keeps a C run-time descriptor for the handle, as other systems do.
int DescriptorOf(Handle& file) {
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file.get()), _O_RDONLY);
  if (fd < 0) Fail(ERROR_TOO_MANY_OPEN_FILES);
  file.Release();
  return fd;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

ReadableFile::ReadableFile(const fs::path& name) : name_(name) {
  Handle file = OpenForReading(name);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size)) Fail(::GetLastError());
  length_ = size.QuadPart;
  attributes_ = AttributesOf(file.get());
  changed_ = TimespecOf(BasicInfoOf(file.get()).ChangeTime);
  fd_ = DescriptorOf(file);
}

std::unique_ptr<ReadableFile> ReadableFile::Spool(
    const std::function<std::size_t(std::span<std::uint8_t>)>& read, std::int64_t limit) {
  wchar_t dir[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, dir) == 0) Fail(::GetLastError());
  CheckInjected(FileOp::kCreate);
  Handle file;
  for (;;) {
    const fs::path name = StagingName(dir);
    HANDLE h = ::CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      file = Handle(h);
      break;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) Fail(::GetLastError());
  }
  std::vector<std::uint8_t> chunk = AllocateBytes(std::size_t{1} << 20);
  std::int64_t length = 0;
  for (;;) {
    const std::size_t n = read(chunk);
    if (n == 0) break;
    length += static_cast<std::int64_t>(n);
    if (length > limit) RaiseOverflow();
    WriteAll(file.get(), std::span(chunk).first(n));
  }
  const timespec changed = TimespecOf(BasicInfoOf(file.get()).ChangeTime);
  return std::unique_ptr<ReadableFile>(new ReadableFile(DescriptorOf(file), length, changed));
}

ReadableFile::~ReadableFile() {
  ::_close(fd_);
}

std::size_t ReadableFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n) const {
  return ReadUpTo(HandleOf(fd_), out, n, offset);
}

bool ReadableFile::Unchanged() const {
  const HANDLE file = HandleOf(fd_);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file, &size)) Fail(::GetLastError());
  const timespec changed = TimespecOf(BasicInfoOf(file).ChangeTime);
  return size.QuadPart == length_ && changed.tv_sec == changed_.tv_sec &&
         changed.tv_nsec == changed_.tv_nsec;
}

FileAttributes PrivateAttributes() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = static_cast<LONG>(now.dwHighDateTime);
  return {0600, TimespecOf(t), 0, 0};
}

StagedFile::StagedFile(const fs::path& name, OnExisting existing, Flush flush)
    : name_(name), existing_(existing), flush_(flush) {
  if (name.empty()) Raise(error_number::kBadFileName, u"Bad file name or number");
  temp_ = std::make_unique<Temporary>(DirectoryOf(name));
}

StagedFile::~StagedFile() = default;
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;

namespace {

// Appends `bytes` to the staged file at `offset`; with Flush::kAsWritten, flushes each 16 MiB
// as it fills, whether the bytes were held back or not.
void AppendStaged(HANDLE file, std::span<const std::uint8_t> bytes, Flush flush,
                  std::int64_t& offset) {
  constexpr std::int64_t kFlushStretch = std::int64_t{16} << 20;
  const std::int64_t before = offset;
  WriteAll(file, bytes);
  offset += static_cast<std::int64_t>(bytes.size());
  if (flush == Flush::kAsWritten && offset / kFlushStretch > before / kFlushStretch) {
    Check(FileOp::kFlush, [&] { return ::FlushFileBuffers(file); });
  }
}

}  // namespace

void StagedFile::Append(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeldBack = std::size_t{64} << 10;
  if (held_.size() + bytes.size() <= kHeldBack) {
    if (held_.empty()) held_.reserve(kHeldBack);
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    return;
  }
  WriteOut();
  AppendStaged(temp_->get(), bytes, flush_, offset_);
}

void StagedFile::WriteOut() {
  if (held_.empty()) return;
  AppendStaged(temp_->get(), held_, flush_, offset_);
  held_ = {};
}

void StagedFile::KeepAttributes(const FileAttributes& source) {
  source_ = source;
}

FileIdentity StagedFile::Commit() {
  WriteOut();
  const FileIdentity identity = IdentityOfHandle(temp_->get());
  temp_->Place(name_, existing_, source_);
  return identity;
}

bool IsStagingName(const fs::path& name) {
  const std::wstring base = name.filename().native();
  return base.starts_with(kStagingPrefix) && base.ends_with(kStagingSuffix);
}

void RefuseExisting(const fs::path& name) {
  if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) Fail(ERROR_FILE_EXISTS);
}

bool IsFile(const fs::path& name, const FileIdentity& identity) {
  HANDLE h = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  Handle file(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info)) return false;
  return info.dwVolumeSerialNumber == identity.device &&
         ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == identity.inode;
}

void DeleteFile(const fs::path& name) {
  Check(FileOp::kDelete, [&] { return ::DeleteFileW(name.c_str()); });
}

}  // namespace skarnel::platform
