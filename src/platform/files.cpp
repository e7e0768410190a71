#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/errors.hpp"
#include "platform/file_faults.hpp"
#include "platform/threads.hpp"
#include "platform/wipe.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

bool IsDirectory(const fs::path& name) {
  struct stat st;
  return ::stat(name.empty() ? "." : name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct ErrorKind {
  std::int32_t number;
  std::u16string_view description;
};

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

// Raises the run-time error of the kind of the errno value `error`, met on `name`.
[[noreturn]] void Fail(int error, const fs::path& name) {
  const ErrorKind kind = KindOf(error, name);
  throw FileError(kind.number, String(kErrorSource), String(kind.description), error);
}

// Runs a system call of kind `op` (which returns -1 and sets errno on failure), or fails it
// as injected; retries on EINTR.
template <class Call>
auto Checked(FileOp op, const fs::path& name, Call&& call) {
  if (int injected = TakeFault(op)) Fail(injected, name);
  for (;;) {
    auto result = call();
    if (result != -1) return result;
    if (errno != EINTR) Fail(errno, name);
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes now, so that a failure of the close can be reported.
  int Close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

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
  for (std::size_t p = started; p < parts; ++p) work(p);
  work(0);
  for (std::size_t p = 1; p < started; ++p) helpers[p].join();
}
#endif

// Large buffers ask for huge pages before their first touch, which makes the page faults of
// a whole-file buffer some 500 times fewer, and have their pages made ready side by side.
// Both are only advice: the buffer works without them.
void PrepareLargeBuffer(void* data, std::size_t size) {
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  const std::size_t parts = PartsOf(end - begin);
  if (parts == 1) return;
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

fs::path DirectoryOf(const fs::path& name) {
  fs::path dir = name.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

constexpr char kStagingPrefix[] = ".skarnel-";
constexpr char kStagingSuffix[] = ".tmp";

// A fresh name for a staged file: ".skarnel-PID-RANDOM.tmp", which walks pass over.
std::string StagingName() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char unique[64];
  std::snprintf(unique, sizeof unique, "%s%ld-%016llx%s", kStagingPrefix,
                static_cast<long>(::getpid()), static_cast<unsigned long long>(random()),
                kStagingSuffix);
  return unique;
}

// Opens the folder an output goes to, once: the output is created, linked and renamed
// relative to this handle, so that the folder swapped for a link meanwhile moves nothing
// elsewhere. The folder's own name is a link only where the user running or root owns that
// link, as nobody else can have put it there; other links fail. The handle reads the folder
// where that is allowed, so that it can be flushed, and otherwise only finds names in it.
Descriptor OpenFolder(const fs::path& dir) {
  const fs::path in_dir = dir / "";  // a failure is that of a name in the folder
  for (;;) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
      fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd >= 0) return Descriptor(fd);
    if (errno == EINTR) continue;
    const int error = errno;
    struct stat st;
    if ((error != ELOOP && error != ENOTDIR) || ::lstat(dir.c_str(), &st) != 0 ||
        !S_ISLNK(st.st_mode)) {
      Fail(error, in_dir);
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) Fail(ELOOP, in_dir);
    fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(errno, in_dir);
    Descriptor link_target(fd);
    const int readable = ::openat(link_target.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return Descriptor(readable >= 0 ? readable : link_target.Release());
  }
}

// The mask of new files' permissions, read once when the library loads, before a host can
// start threads. Where /proc/self/status does not tell it, the umask is set and restored.
mode_t ReadUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
const mode_t kUmask = ReadUmask();

// An unnamed file is given its name through /proc/self/fd, which works without privileges.
bool CanNameUnnamedFiles() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Appends `bytes` at the end of the file. Write-back to disk starts for each whole megabyte
// behind the end, so that the final flush finds most of a large file on its way already; the
// rest is left to the flush, so that no write waits for a page that is still being written
// back. Flush::kAsWritten also flushes each 16 MiB at once, which leaves the final flush
// little to wait for.
void WriteAll(Descriptor& fd, const fs::path& name, std::span<const std::uint8_t> bytes,
              Flush flush, off_t& offset, off_t& written_back) {
  constexpr std::size_t kSlice = std::size_t{16} << 20;
  constexpr off_t kStretch = off_t{1} << 20;
  constexpr off_t kFlushStretch = off_t{16} << 20;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t slice = std::min(kSlice, bytes.size() - done);
    ssize_t n = Checked(FileOp::kWrite, name,
                        [&] { return ::write(fd.get(), bytes.data() + done, slice); });
    if (n == 0) Fail(EIO, name);
    const off_t before = offset;
    offset += n;
    done += static_cast<std::size_t>(n);
    off_t whole = offset / kStretch * kStretch;
    if (whole > written_back) {
#ifdef __linux__  // elsewhere (a web module) it may be declared without a body
      ::sync_file_range(fd.get(), written_back, whole - written_back, SYNC_FILE_RANGE_WRITE);
#endif
      written_back = whole;
    }
    if (flush == Flush::kAsWritten && offset / kFlushStretch > before / kFlushStretch) {
      Checked(FileOp::kFlush, name, [&] { return ::fdatasync(fd.get()); });
    }
  }
}

// Renames `from` to the output `name` in the folder `dir`, over an existing file of that name
// only with kReplace.
void RenameOver(int dir, const std::string& from, const fs::path& name, OnExisting existing) {
  const fs::path file = name.filename();  // held here: `to` points into it
  const char* to = file.c_str();
  if (existing == OnExisting::kReplace) {
    Checked(FileOp::kRename, name, [&] { return ::renameat(dir, from.c_str(), dir, to); });
    return;
  }
  if (int injected = TakeFault(FileOp::kRename)) Fail(injected, name);
#ifdef RENAME_NOREPLACE
  if (::renameat2(dir, from.c_str(), dir, to, RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) Fail(errno, name);
#endif
  // The file system cannot rename without replacing: a new link never replaces either.
  if (::linkat(dir, from.c_str(), dir, to, 0) != 0) Fail(errno, name);
  ::unlinkat(dir, from.c_str(), 0);
}

// How long flushing a directory has taken of late, as an average that follows the last
// dozen or so; below kQuickFlushNs each caller flushes on its own.
std::atomic<std::int64_t> recent_flush_ns{0};
constexpr std::int64_t kQuickFlushNs = 50'000;

// A folder opened only to find names in it cannot be flushed, and is not.
void FlushDirectory(int dir) {
  const auto start = std::chrono::steady_clock::now();
  ::fsync(dir);
  const std::int64_t took =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  // Several threads may update at once; losing one of their updates does no harm.
  const std::int64_t before = recent_flush_ns.load(std::memory_order_relaxed);
  recent_flush_ns.store(before + (took - before) / 8, std::memory_order_relaxed);
}

// Makes renames into `dir` durable. Best effort: the output is complete either way.
//
// Where flushes are slow (a disk), threads committing into one directory share them: a
// caller needs a flush that starts after its rename, so it waits for the next one when a
// flush is already running, and whoever finds none running starts it on behalf of everyone
// waiting. Where they take microseconds (memory, a fast disk), waiting costs more than the
// flush, and each caller makes its own.
void SyncDirectory(int dir) {
  if (recent_flush_ns.load(std::memory_order_relaxed) < kQuickFlushNs) return FlushDirectory(dir);
  struct Flushes {
    std::uint64_t started = 0;
    std::uint64_t done = 0;
    bool running = false;
    int callers = 0;
  };
  static std::mutex mutex;
  static std::condition_variable finished;
  static std::map<std::pair<dev_t, ino_t>, Flushes> directories;

  struct stat st;
  if (::fstat(dir, &st) != 0) return;
  std::unique_lock lock(mutex);
  auto entry = directories.try_emplace(std::pair(st.st_dev, st.st_ino)).first;
  Flushes& flushes = entry->second;
  ++flushes.callers;
  const std::uint64_t needed = flushes.started + 1;
  while (flushes.done < needed) {
    if (flushes.running) {
      finished.wait(lock);
      continue;
    }
    flushes.running = true;
    const std::uint64_t number = ++flushes.started;
    lock.unlock();
    FlushDirectory(dir);
    lock.lock();
    flushes.done = number;
    flushes.running = false;
    finished.notify_all();
  }
  if (--flushes.callers == 0) directories.erase(entry);
}

}  // namespace

// The file being written, in the output's folder. Where the file system allows it, it has
// no name until Place gives it one, so that nothing is left behind when the process dies;
// elsewhere it is a named file, removed again unless it was placed. Either way only its owner
// can read it until it has the output name.
class StagedFile::Temporary {
 public:
  explicit Temporary(const fs::path& dir) : dir_(OpenFolder(dir)) {
    const int injected = TakeFault(FileOp::kCreate);
    if (CanNameUnnamedFiles()) {
      int fd = injected ? (errno = injected, -1) : OpenRetrying([&] {
        return ::openat(dir_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      });
      if (fd >= 0) {
        fd_ = std::make_unique<Descriptor>(fd);
        return;
      }
      // Without support in the kernel or the file system: a named file instead.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno, dir / "");
    } else if (injected) {
      Fail(injected, dir / "");
    }
    for (;;) {
      name_ = StagingName();
      int fd = OpenRetrying([&] {
        return ::openat(dir_.get(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      });
      if (fd >= 0) {
        fd_ = std::make_unique<Descriptor>(fd);
        return;
      }
      if (errno != EEXIST) Fail(errno, dir / name_);
    }
  }
  ~Temporary() {
    fd_.reset();
    if (!name_.empty() && !placed_) ::unlinkat(dir_.get(), name_.c_str(), 0);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  Descriptor& fd() { return *fd_; }
  int folder() const { return dir_.get(); }

  // Puts the file in place under `name`, in the folder it was made in; it stays open.
  void Place(const fs::path& name, OnExisting existing) {
    if (name_.empty()) {
      PlaceUnnamed(name, existing);
    } else {
      RenameOver(dir_.get(), name_, name, existing);
    }
    placed_ = true;
  }

 private:
  template <class Open>
  static int OpenRetrying(Open&& open) {
    for (;;) {
      int fd = open();
      if (fd >= 0 || errno != EINTR) return fd;
    }
  }

  // Gives the unnamed file the name `to` in its folder; fails with EEXIST when `to` exists.
  // The file is linked by its descriptor where the kernel lets an unprivileged process do
  // so, which spares the walk through /proc; elsewhere that fails, and /proc gives the
  // outcome.
  int LinkAs(const char* to) {
    static std::atomic<bool> by_descriptor{true};
    const bool tried = by_descriptor.load(std::memory_order_relaxed);
    if (tried) {
      if (::linkat(fd_->get(), "", dir_.get(), to, AT_EMPTY_PATH) == 0) return 0;
      if (errno == EEXIST) return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd_->get());
    const int linked = ::linkat(AT_FDCWD, self.c_str(), dir_.get(), to, AT_SYMLINK_FOLLOW);
    if (linked == 0 && tried) by_descriptor.store(false, std::memory_order_relaxed);
    return linked;
  }

  // kFail links the file to its name, which never replaces; kReplace links it to a fresh
  // name beside it and renames that over the output.
  void PlaceUnnamed(const fs::path& name, OnExisting existing) {
    if (existing == OnExisting::kFail) {
      if (int injected = TakeFault(FileOp::kRename)) Fail(injected, name);
      if (LinkAs(name.filename().c_str()) != 0) Fail(errno, name);
      return;
    }
    const std::string fresh = LinkFresh(name);
    try {
      RenameOver(dir_.get(), fresh, name, existing);
    } catch (...) {
      ::unlinkat(dir_.get(), fresh.c_str(), 0);
      throw;
    }
  }

  std::string LinkFresh(const fs::path& name) {
    for (;;) {
      std::string fresh = StagingName();
      if (LinkAs(fresh.c_str()) == 0) return fresh;
      if (errno != EEXIST) Fail(errno, name.parent_path() / fresh);
    }
  }

  Descriptor dir_;
  std::string name_;  // in the folder; empty while the file has no name
  std::unique_ptr<Descriptor> fd_;
  bool placed_ = false;
};

fs::path NativeName(std::u16string_view name) {
  std::string utf8 = Utf8FromText(name);
  if (utf8.find('\0') != std::string::npos) {
    Raise(error_number::kBadFileName, u"Bad file name or number");
  }
  return fs::path(std::move(utf8));
}

std::int64_t FileLength(const fs::path& name) {
  struct stat st;
  Checked(FileOp::kLength, name, [&] { return ::stat(name.c_str(), &st); });
  if (S_ISDIR(st.st_mode)) Fail(EISDIR, name);
  return st.st_size;
}

std::vector<std::uint8_t> ReadFirstBytes(const fs::path& name, std::size_t count) {
  Descriptor fd = OpenForReading(name);
  std::vector<std::uint8_t> bytes = AllocateBytes(count);
  bytes.resize(ReadUpTo(fd.get(), name, bytes.data(), count));
  return bytes;
}

ReadableFile::ReadableFile(const fs::path& name) : name_(name) {
  Descriptor fd = OpenForReading(name);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(errno, name);
  if (S_ISDIR(st.st_mode)) Fail(EISDIR, name);
  length_ = st.st_size;
  changed_ = st.st_ctim;
  attributes_ = {st.st_mode, st.st_mtim, st.st_uid, st.st_gid};
  fd_ = fd.Release();
}

std::unique_ptr<ReadableFile> ReadableFile::Spool(
    const std::function<std::size_t(std::span<std::uint8_t>)>& read, std::int64_t limit) {
  const char* tmpdir = std::getenv("TMPDIR");
  const fs::path dir = tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
  Descriptor fd(Checked(FileOp::kCreate, dir, [&] {
    return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC | O_EXCL, 0600);
  }));
  std::vector<std::uint8_t> chunk = AllocateBytes(std::size_t{1} << 20);
  std::int64_t length = 0;
  for (;;) {
    const std::size_t n = read(chunk);
    if (n == 0) break;
    length += static_cast<std::int64_t>(n);
    if (length > limit) RaiseOverflow();
    for (std::size_t done = 0; done < n;) {
      done += static_cast<std::size_t>(Checked(
          FileOp::kWrite, dir, [&] { return ::write(fd.get(), chunk.data() + done, n - done); }));
    }
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(errno, dir);
  return std::unique_ptr<ReadableFile>(new ReadableFile(fd.Release(), length, st.st_ctim));
}

ReadableFile::~ReadableFile() {
  ::close(fd_);
}

std::size_t ReadableFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n) const {
  return ReadUpTo(fd_, name_, out, n, static_cast<off_t>(offset));
}

bool ReadableFile::Unchanged() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail(errno, name_);
  return st.st_size == length_ && st.st_ctim.tv_sec == changed_.tv_sec &&
         st.st_ctim.tv_nsec == changed_.tv_nsec;
}

namespace {

// Gives the open file `fd` the permissions, times and (for root) owner of `from`. The set-id
// bits are kept only where the owner and group are the source's.
void ApplyAttributes(int fd, const fs::path& name, const FileAttributes& from, struct stat st) {
  if (::geteuid() == 0 && (st.st_uid != from.owner || st.st_gid != from.group) &&
      ::fchown(fd, from.owner, from.group) == 0) {
    st.st_uid = from.owner;
    st.st_gid = from.group;
  }
  mode_t mode = from.mode & 07777;
  if (st.st_uid != from.owner) mode &= ~S_ISUID;
  if (st.st_gid != from.group) mode &= ~S_ISGID;
  const timespec times[2] = {{0, UTIME_OMIT}, from.modified};
  if (::fchmod(fd, mode) != 0 || ::futimens(fd, times) != 0) Fail(errno, name);
}

}  // namespace

FileAttributes PrivateAttributes() {
  return {S_IRUSR | S_IWUSR, {0, UTIME_NOW}, ::geteuid(), ::getegid()};
}

StagedFile::StagedFile(const fs::path& name, OnExisting existing, Flush flush)
    : name_(name), existing_(existing), flush_(flush) {
  if (name.empty()) Raise(error_number::kBadFileName, u"Bad file name or number");
  temp_ = std::make_unique<Temporary>(DirectoryOf(name));
}

// The bytes held back may be a key's (a key file) or plaintext: wiped before they go.
StagedFile::~StagedFile() {
  SecureWipe(held_.data(), held_.size());
}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;

void StagedFile::Append(std::span<const std::uint8_t> bytes) {
  // Pieces are held back up to this much, so that a small file goes out in one write.
  constexpr std::size_t kHeldBack = std::size_t{64} << 10;
  if (held_.size() + bytes.size() <= kHeldBack) {
    if (held_.empty()) held_.reserve(kHeldBack);
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    return;
  }
  WriteOut();
  WriteAll(temp_->fd(), name_, bytes, flush_, offset_, written_back_);
}

void StagedFile::WriteOut() {
  if (held_.empty()) return;
  WriteAll(temp_->fd(), name_, held_, flush_, offset_, written_back_);
  SecureWipe(held_.data(), held_.size());
  held_ = {};  // a finished file may wait a while for its commit
}

void StagedFile::KeepAttributes(const FileAttributes& source) {
  source_ = source;
}

FileIdentity StagedFile::Commit() {
  WriteOut();
  Descriptor& fd = temp_->fd();
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) Fail(errno, name_);
  Checked(FileOp::kFlush, name_, [&] { return ::fsync(fd.get()); });
  temp_->Place(name_, existing_);
  // Only now that it is the output may others read it. A crash before the folder's flush
  // leaves it readable by its owner alone at worst.
  if (source_) {
    ApplyAttributes(fd.get(), name_, *source_, st);
  } else if (::fchmod(fd.get(), 0666 & ~kUmask) != 0) {
    Fail(errno, name_);
  }
  if (fd.Close() != 0) Fail(errno, name_);
  SyncDirectory(temp_->folder());
  return IdentityOf(st);
}

FileIdentity WriteFile(const fs::path& name, std::span<const std::span<const std::uint8_t>> pieces,
                       OnExisting existing) {
  StagedFile file(name, existing);
  for (auto piece : pieces) file.Append(piece);
  return file.Commit();
}

bool IsStagingName(const fs::path& name) {
  const std::string base = name.filename().native();
  return base.starts_with(kStagingPrefix) && base.ends_with(kStagingSuffix);
}

void RefuseExisting(const fs::path& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0) Fail(EEXIST, name);
}

bool IsFile(const fs::path& name, const FileIdentity& identity) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return false;
  return static_cast<std::uint64_t>(st.st_dev) == identity.device &&
         static_cast<std::uint64_t>(st.st_ino) == identity.inode;
}

void DeleteFile(const fs::path& name) {
  Checked(FileOp::kDelete, name, [&] { return ::unlink(name.c_str()); });
}

}  // namespace skarnel::platform
