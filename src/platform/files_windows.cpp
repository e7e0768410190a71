// Reading files on Windows: lengths, reads by position and streams spooled to a temporary
// file; and names, identities and deletion.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/errors.hpp"
#include "platform/file_calls_windows.hpp"
#include "platform/files.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

// Others may read, write, rename and delete a file while it is read, as on other systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Handle OpenForReading(const fs::path& name) {
  HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Windows refuses to open a directory this way with "access denied", so that case is changed
    // to ERROR_DIRECTORY, which gives "Path/File access error" as on POSIX. The error is saved
    // first because IsDirectory makes a system call of its own that may overwrite it.
    const DWORD error = ::GetLastError();
    Fail(error == ERROR_ACCESS_DENIED && IsDirectory(name) ? ERROR_DIRECTORY : error);
  }
  return Handle(h);
}

// Reads up to `size` bytes into `out` from `at` on; returns how many the file held.
std::size_t ReadUpTo(HANDLE file, std::uint8_t* out, std::size_t size, std::int64_t at) {
  std::size_t done = 0;
  while (done < size) {
    // ReadFile counts in a DWORD, so a larger request is split into reads of at most 1 GiB.
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    // The offset is passed as two 32-bit halves: for 5 GiB, OffsetHigh is 1 and Offset is 1 GiB.
    const std::uint64_t position = static_cast<std::uint64_t>(at) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD n = 0;
    CheckInjected(FileOp::kRead);
    if (!::ReadFile(file, out + done, part, &n, &where)) {
      const DWORD error = ::GetLastError();
      // A read with an explicit offset at or past the end fails with this code instead of
      // returning 0 bytes, so it ends the loop like the zero count below.
      if (error == ERROR_HANDLE_EOF) break;
      Fail(error);
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// The vector zeroes its bytes at once. Both a refused allocation and a size beyond what a vector
// can hold become "Out of memory".
std::vector<std::uint8_t> AllocateBytes(std::size_t size) {
  try {
    return std::vector<std::uint8_t>(size);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
}

// Write permission for nobody where the source was read-only; the rest as on other systems.
constexpr mode_t kReadOnlyMode = 0444;
constexpr mode_t kWritableMode = 0666;

// Of the permissions only the read-only flag is carried over, and owner and group are left at 0.
FileAttributes AttributesOf(HANDLE file) {
  const FILE_BASIC_INFO info = BasicInfoOf(file);
  return {(info.FileAttributes & FILE_ATTRIBUTE_READONLY) ? kReadOnlyMode : kWritableMode,
          TimespecOf(info.LastWriteTime), 0, 0};
}

// The layer keeps a C run-time descriptor for the handle, as other systems do.
int DescriptorOf(Handle& file) {
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file.get()), _O_RDONLY);
  if (fd < 0) Fail(ERROR_TOO_MANY_OPEN_FILES);
  // The descriptor now owns the handle and closes it, so the Handle must let go or it would be
  // closed twice. Until the call has succeeded the Handle keeps it, and a failure still closes it.
  file.Release();
  return fd;
}

// The result is only borrowed from the descriptor: it must not be closed or put into a Handle.
HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

fs::path NativeName(std::u16string_view name) {
  // The system reads the name up to its first 0 character, so a name holding one would reach a
  // different file.
  if (name.find(u'\0') != std::u16string_view::npos) {
    Raise(error_number::kBadFileName, u"Bad file name or number");
  }
  // wchar_t has 16 bits on Windows, so the units are copied one for one, unpaired surrogates
  // included.
  return fs::path(std::wstring(name.begin(), name.end()));
}

std::int64_t FileLength(const fs::path& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  Check(FileOp::kLength,
        [&] { return ::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data); });
  // The call succeeds for directories as well, so they have to be refused here.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Fail(ERROR_DIRECTORY);
  return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

std::vector<std::uint8_t> ReadFirstBytes(const fs::path& name, std::size_t count) {
  Handle file = OpenForReading(name);
  std::vector<std::uint8_t> bytes = AllocateBytes(count);
  // Cuts the buffer to what the file held, so an empty file gives an empty vector.
  bytes.resize(ReadUpTo(file.get(), bytes.data(), count, 0));
  return bytes;
}

ReadableFile::ReadableFile(const fs::path& name) : name_(name) {
  Handle file = OpenForReading(name);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size)) Fail(::GetLastError());
  length_ = size.QuadPart;
  attributes_ = AttributesOf(file.get());
  // ChangeTime and not LastWriteTime: it also moves when attributes change, and programs that set
  // a file's dates back usually leave it alone.
  changed_ = TimespecOf(BasicInfoOf(file.get()).ChangeTime);
  // Comes last, since it empties `file`; if a step above throws, the Handle still closes the file.
  fd_ = DescriptorOf(file);
}

std::unique_ptr<ReadableFile> ReadableFile::Spool(
    const std::function<std::size_t(std::span<std::uint8_t>)>& read, std::int64_t limit) {
  wchar_t dir[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, dir) == 0) Fail(::GetLastError());
  // Checked once ahead of the search for a free name, so retries over taken names do not use up a
  // test's skip count.
  CheckInjected(FileOp::kCreate);
  fs::path name;
  // FILE_FLAG_DELETE_ON_CLOSE removes the file when its last handle closes, also when a later step
  // here throws or the process dies. Sharing for reading alone keeps others from opening it to
  // write or delete. `name` is needed only for the creation.
  Handle file = CreateStagingFile(
      dir, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, name);
  std::vector<std::uint8_t> chunk = AllocateBytes(std::size_t{1} << 20);
  std::int64_t length = 0;
  for (;;) {
    const std::size_t n = read(chunk);
    if (n == 0) break;
    length += static_cast<std::int64_t>(n);
    // Raised before the excess is written; a total equal to `limit` is accepted.
    if (length > limit) RaiseOverflow();
    WriteAll(file.get(), std::span(chunk).first(n));
  }
  // Read after the last write, which moves the change time, and before DescriptorOf takes the
  // handle out of `file`.
  const timespec changed = TimespecOf(BasicInfoOf(file.get()).ChangeTime);
  return std::unique_ptr<ReadableFile>(new ReadableFile(DescriptorOf(file), length, changed));
}

// Closing the descriptor closes the handle beneath it, and for a spooled file that also deletes
// the file.
ReadableFile::~ReadableFile() {
  ::_close(fd_);
}

// Every read carries its own offset, so the result does not depend on where an earlier read left
// the file position.
std::size_t ReadableFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n) const {
  return ReadUpTo(HandleOf(fd_), out, n, offset);
}

bool ReadableFile::Unchanged() const {
  const HANDLE file = HandleOf(fd_);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file, &size)) Fail(::GetLastError());
  // Converted by TimespecOf just as changed_ was, so equal tick counts compare equal.
  const timespec changed = TimespecOf(BasicInfoOf(file).ChangeTime);
  return size.QuadPart == length_ && changed.tv_sec == changed_.tv_sec &&
         changed.tv_nsec == changed_.tv_nsec;
}

bool IsFile(const fs::path& name, const FileIdentity& identity) {
  // The flags let a directory be opened and a link be opened in place of its target. Asking only
  // for attributes keeps the sharing mode of other users from blocking the call.
  HANDLE h = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  Handle file(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file.get(), &info)) return false;
  // The volume serial number and the file index, joined from two 32-bit halves, take the place of
  // the device and inode numbers.
  return info.dwVolumeSerialNumber == identity.device &&
         ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) == identity.inode;
}

// A file marked read-only is refused with "Permission denied". One that others hold open with
// delete sharing can be deleted, though its data lasts until they close it.
void DeleteFile(const fs::path& name) {
  Check(FileOp::kDelete, [&] { return ::DeleteFileW(name.c_str()); });
}

}  // namespace skarnel::platform
