/*
 * Opens, measures, reads, spools and deletes files through POSIX calls, and turns each errno value
 * into a FileError. Reads go through ReadUpTo, which gathers short reads until the buffer is full
 * or the file ends, into buffers that callers here get from AllocateBytes. A ReadableFile records
 * length and change time when it is made, and Unchanged later compares the open file with them.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/errors.hpp"
#include "platform/file_calls.hpp"
#include "platform/threads.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

bool IsDirectory(const fs::path& name) {
  struct stat st;
  // An empty name stands for the current directory, since parent_path() of a bare name such as
  // "a.txt" is empty.
  return ::stat(name.empty() ? "." : name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct ErrorKind {
  std::int32_t number;
  std::u16string_view description;
};

// ENOENT does not say which part of the path is missing, so the parent is looked up: for "a/b.txt"
// the answer is "File not found" if "a" is a directory, else "Path not found". That lookup may
// change errno, which does no harm because the error arrives by value.
ErrorKind KindOf(int error, const fs::path& name) {
  switch (error) {
    case ENOENT:
      if (IsDirectory(name.parent_path())) return {error_number::kFileNotFound, u"File not found"};
      return {error_number::kPathNotFound, u"Path not found"};
    case ENOTDIR:
      return {error_number::kPathNotFound, u"Path not found"};
    case EACCES:
    case EPERM:
    case EROFS:
      return {error_number::kPermissionDenied, u"Permission denied"};
    case ENOSPC:
    case EDQUOT:
      return {error_number::kDiskFull, u"Disk full"};
    case EEXIST:
      return {error_number::kFileAlreadyExists, u"File already exists"};
    case EIO:
      return {error_number::kDeviceIo, u"Device I/O error"};
    case ENOMEM:
      return {error_number::kOutOfMemory, u"Out of memory"};
    case ENAMETOOLONG:
    case EINVAL:
      return {error_number::kBadFileName, u"Bad file name or number"};
    default:
      return {error_number::kPathFileAccess, u"Path/File access error"};
  }
}

// Does not go through Checked, so injected faults never strike the opening itself.
Descriptor OpenForReading(const fs::path& name) {
  for (;;) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return Descriptor(fd);
    if (errno != EINTR) Fail(errno, name);
  }
}

// Reads up to `size` bytes into `out`, from the current position or from `at` on; returns
// how many the file held.
std::size_t ReadUpTo(int fd, const fs::path& name, std::uint8_t* out, std::size_t size,
                     std::optional<off_t> at = std::nullopt) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = Checked(FileOp::kRead, name, [&] {
      return at ? ::pread(fd, out + done, size - done, *at + static_cast<off_t>(done))
                : ::read(fd, out + done, size - done);
    });
    // Zero bytes mean the end of the file, so a short count is a result and not a failure.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Large buffers are worked on in parts side by side, since most of the time of reading a
// whole file goes into the first touch of its buffer's pages.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

#ifdef MADV_POPULATE_WRITE
constexpr std::size_t kPart = std::size_t{16} << 20;
constexpr std::size_t kMostParts = 4;

// Below 32 MiB there is one part, 40 MiB give 2, and from 64 MiB on there are 4.
std::size_t PartsOf(std::size_t size) {
  if (!kThreads) return 1;
  return std::clamp<std::size_t>(size / kPart, 1, kMostParts);
}

// Runs work(p) for each part p side by side, the first on the calling thread; a part that
// gets no thread of its own runs there too. `work` must not raise.
template <class Work>
void SideBySide(std::size_t parts, Work&& work) {
  std::array<std::thread, kMostParts> helpers;
  std::size_t started = 1;
  for (; started < parts; ++started) {
    try {
      helpers[started] = std::thread([&work, p = started] { work(p); });
    } catch (const std::system_error&) {
      break;
    }
  }
  // Parts left without a thread run here, before the joins. The helpers hold `work` by reference,
  // so they must all be joined before this returns; an exception passing a running helper would
  // end the process.
  for (std::size_t p = started; p < parts; ++p) work(p);
  work(0);
  for (std::size_t p = 1; p < started; ++p) helpers[p].join();
}
#endif

// Large buffers ask for huge pages before their first touch, which makes the page faults of
// a whole-file buffer some 500 times fewer, and have their pages made ready side by side.
// Both are only advice: the buffer works without them.
void PrepareLargeBuffer(void* data, std::size_t size) {
  // Only whole huge pages inside the buffer count, so the start is rounded up and the end down: 6
  // MiB starting at address 1 MiB leave the range from 2 to 6 MiB.
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  const std::size_t parts = PartsOf(end - begin);
  if (parts == 1) return;
  // The step is rounded down to whole huge pages so that no two parts share one, and the last part
  // takes the rest: 34 MiB in 2 parts become 16 and 18 MiB.
  const std::uintptr_t step = (end - begin) / parts & ~(kHugePage - 1);
  SideBySide(parts, [&](std::size_t p) {
    const std::uintptr_t from = begin + step * p;
    const std::uintptr_t to = p + 1 == parts ? end : from + step;
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  });
#endif
}

std::vector<std::uint8_t> AllocateBytes(std::size_t size) {
  try {
    std::vector<std::uint8_t> bytes;
    // The order matters: reserve gets the memory without touching it, the advice is given, and
    // only then does resize write zeros to the pages. The capacity is already there, so resize
    // does not move the buffer.
    bytes.reserve(size);
    PrepareLargeBuffer(bytes.data(), size);
    bytes.resize(size);
    return bytes;
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
}

}  // namespace

void Fail(int error, const fs::path& name) {
  const ErrorKind kind = KindOf(error, name);
  throw FileError(kind.number, String(kErrorSource), String(kind.description), error);
}

fs::path NativeName(std::u16string_view name) {
  std::string utf8 = Utf8FromText(name);
  // System calls take the path as a C string, so a 0 character would cut it short and name a
  // different file.
  if (utf8.find('\0') != std::string::npos) {
    Raise(error_number::kBadFileName, u"Bad file name or number");
  }
  return fs::path(std::move(utf8));
}

std::int64_t FileLength(const fs::path& name) {
  struct stat st;
  Checked(FileOp::kLength, name, [&] { return ::stat(name.c_str(), &st); });
  // EISDIR has no case in KindOf, so a directory is reported as "Path/File access error".
  if (S_ISDIR(st.st_mode)) Fail(EISDIR, name);
  return st.st_size;
}

std::vector<std::uint8_t> ReadFirstBytes(const fs::path& name, std::size_t count) {
  Descriptor fd = OpenForReading(name);
  std::vector<std::uint8_t> bytes = AllocateBytes(count);
  // The buffer has `count` bytes whatever the file's size, and is cut here to what was read.
  bytes.resize(ReadUpTo(fd.get(), name, bytes.data(), count));
  return bytes;
}

ReadableFile::ReadableFile(const fs::path& name) : name_(name) {
  Descriptor fd = OpenForReading(name);
  struct stat st;
  // Asks the descriptor and not the name, so the values belong to the file that was opened even if
  // the name has since been given to another.
  if (::fstat(fd.get(), &st) != 0) Fail(errno, name);
  if (S_ISDIR(st.st_mode)) Fail(EISDIR, name);
  length_ = st.st_size;
  changed_ = st.st_ctim;
  attributes_ = {st.st_mode, st.st_mtim, st.st_uid, st.st_gid};
  // Comes last: until here the local Descriptor closes the file if a check throws, as the
  // destructor does not run for an object whose constructor failed.
  fd_ = fd.Release();
}

std::unique_ptr<ReadableFile> ReadableFile::Spool(
    const std::function<std::size_t(std::span<std::uint8_t>)>& read, std::int64_t limit) {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  const fs::path dir = tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
  // O_TMPFILE makes a file without a name, so nothing needs deleting, and O_EXCL with it keeps the
  // file from being linked to a name later.
  Descriptor fd(Checked(FileOp::kCreate, dir, [&] {
    return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC | O_EXCL, 0600);
  }));
  std::vector<std::uint8_t> chunk = AllocateBytes(std::size_t{1} << 20);
  std::int64_t length = 0;
  for (;;) {
    const std::size_t n = read(chunk);
    if (n == 0) break;
    length += static_cast<std::int64_t>(n);
    // Checked before the chunk is written; a stream of exactly `limit` bytes still passes.
    if (length > limit) RaiseOverflow();
    // write may take only part of the chunk, so it goes on from where it stopped.
    for (std::size_t done = 0; done < n;) {
      done += static_cast<std::size_t>(Checked(
          FileOp::kWrite, dir, [&] { return ::write(fd.get(), chunk.data() + done, n - done); }));
    }
  }
  // Taken after the last write, because each write moves the change time and Unchanged would then
  // report the spooled file as altered.
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(errno, dir);
  return std::unique_ptr<ReadableFile>(new ReadableFile(fd.Release(), length, st.st_ctim));
}

ReadableFile::~ReadableFile() {
  ::close(fd_);
}

// Uses pread, which leaves the descriptor's position alone, so calls on several threads do not
// disturb each other. An offset at or past the end gives 0.
std::size_t ReadableFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n) const {
  return ReadUpTo(fd_, name_, out, n, static_cast<off_t>(offset));
}

// A change of permissions moves the change time too, so false does not prove that the bytes
// differ.
bool ReadableFile::Unchanged() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail(errno, name_);
  return st.st_size == length_ && st.st_ctim.tv_sec == changed_.tv_sec &&
         st.st_ctim.tv_nsec == changed_.tv_nsec;
}

bool IsFile(const fs::path& name, const FileIdentity& identity) {
  struct stat st;
  // lstat looks at a link itself and not at its target. Any failure, a missing name included,
  // answers false and raises nothing.
  if (::lstat(name.c_str(), &st) != 0) return false;
  return static_cast<std::uint64_t>(st.st_dev) == identity.device &&
         static_cast<std::uint64_t>(st.st_ino) == identity.inode;
}

// Given a symbolic link, unlink removes the link and leaves its target.
void DeleteFile(const fs::path& name) {
  Checked(FileOp::kDelete, name, [&] { return ::unlink(name.c_str()); });
}

}  // namespace skarnel::platform
