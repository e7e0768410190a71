// The staged file: an output written under no name (or a hidden one) in its folder and put
// in place whole at its commit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/directory_flush.hpp"
#include "platform/errors.hpp"
#include "platform/file_calls.hpp"
#include "platform/files.hpp"
#include "platform/staging_name.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

fs::path DirectoryOf(const fs::path& name) {
  fs::path dir = name.parent_path();
  return dir.empty() ? fs::path(".") : dir;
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

StagedFile::~StagedFile() {
  WipeHeld();
}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;

void StagedFile::WriteStaged(std::span<const std::uint8_t> bytes) {
  WriteAll(temp_->fd(), name_, bytes, flush_, offset_, written_back_);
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

void RefuseExisting(const fs::path& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0) Fail(EEXIST, name);
}

}  // namespace skarnel::platform
