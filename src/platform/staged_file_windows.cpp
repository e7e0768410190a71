// The staged file on Windows: an output written under a hidden name in its folder, that
// nobody else can open, and put in place whole at its commit.
#include <memory>
#include <optional>

#include "platform/errors.hpp"
#include "platform/file_calls_windows.hpp"
#include "platform/files.hpp"
#include "platform/rename_windows.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;

FileIdentity IdentityOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) Fail(::GetLastError());
  FileIdentity identity;
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return identity;
}

}  // namespace

// The file being written: a hidden file beside the output, named by IsStagingName, that no
// other process can open until it has the output name (it is shared with nobody), removed
// again unless it was committed.
class StagedFile::Temporary {
 public:
  explicit Temporary(const fs::path& dir) {
    CheckInjected(FileOp::kCreate);
    file_ = CreateStagingFile(dir,
                              GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                              0, FILE_ATTRIBUTE_HIDDEN, path_);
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

StagedFile::~StagedFile() {
  WipeHeld();
}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;

// With Flush::kAsWritten, flushes each 16 MiB as it fills, whether the bytes were held back
// or not.
void StagedFile::WriteStaged(std::span<const std::uint8_t> bytes) {
  constexpr std::int64_t kFlushStretch = std::int64_t{16} << 20;
  const std::int64_t before = offset_;
  WriteAll(temp_->get(), bytes);
  offset_ += static_cast<std::int64_t>(bytes.size());
  if (flush_ == Flush::kAsWritten && offset_ / kFlushStretch > before / kFlushStretch) {
    Check(FileOp::kFlush, [&] { return ::FlushFileBuffers(temp_->get()); });
  }
}

FileIdentity StagedFile::Commit() {
  WriteOut();
  const FileIdentity identity = IdentityOfHandle(temp_->get());
  temp_->Place(name_, existing_, source_);
  return identity;
}

void RefuseExisting(const fs::path& name) {
  if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) Fail(ERROR_FILE_EXISTS);
}

}  // namespace skarnel::platform
