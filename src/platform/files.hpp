// The file-system layer: length, reads by position, streams spooled to a temporary file,
// safe writes and deletion of named files.
//
// Every failure raises the run-time error of its kind, a FileError with the customary number
// and description: 53 "File not found", 76 "Path not found", 70 "Permission denied", 61 "Disk
// full", 58 "File already exists", 57 "Device I/O error", 7 "Out of memory", 52 "Bad file
// name or number" and 75 "Path/File access error" for the rest, and the system's reason.
// Descriptions never hold a name or any other caller data.
//
// WriteFile and StagedFile never show a partial file: they write a new file in the output's
// directory, start its write-back as each piece arrives, flush it to disk and only then give
// it the output name. The directory is opened once, when the new file is made, and the file
// is created, linked and renamed relative to it, so that a directory swapped for a symbolic
// link meanwhile sends nothing elsewhere; the directory's own name may be a link only when
// it belongs to the user running or to root. Where the file system allows it the new file
// has no name until then, so a process that dies leaves nothing behind; elsewhere it is a
// file named by IsStagingName. Until it has the output name only its owner can read it; it
// takes its permissions then, through its descriptor. A failure before the output name
// removes the new file and leaves every existing file as it was. An output has the
// permissions of a new file (0666 less the umask), or those of the file it was made from
// (KeepAttributes).
//
// Tests can make any operation fail through InjectFileFault, as if the system had reported
// the given errno value, or run an action of their own just before it (InjectFileAction).
#pragma once

#include <sys/types.h>

#include <ctime>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skarnel/file_identity.hpp"

namespace skarnel::platform {

// The system's name for a component name: its UTF-8 form. A name holding a 0 character
// fails with "Bad file name or number".
std::filesystem::path NativeName(std::u16string_view name);
// The component name of a system name, NativeName's inverse; nothing when `name` is not valid
// in the system's encoding.
std::optional<std::u16string> ComponentName(const std::filesystem::path& name);

// Length in bytes of an existing file; a directory fails.
std::int64_t FileLength(const std::filesystem::path& name);

// Up to `count` bytes from the start of a file; fewer when it is shorter. Opens the file
// for reading only.
std::vector<std::uint8_t> ReadFirstBytes(const std::filesystem::path& name, std::size_t count);

// What an output takes over from the file it was made from.
struct FileAttributes {
  mode_t mode = 0;  // permission bits, as st_mode holds them
  timespec modified{};
  std::uint32_t owner = 0;  // kept only when running as root
  std::uint32_t group = 0;
};

// A file opened for reading in pieces by position. A directory fails.
class ReadableFile {
 public:
  explicit ReadableFile(const std::filesystem::path& name);
  // The whole of a stream, each read(buffer) giving its next bytes (0 at its end), held in
  // an unnamed temporary file of mode 0600 in TMPDIR (else /tmp), which goes with the
  // object. A stream longer than `limit` bytes fails with overflow once that is known.
  static std::unique_ptr<ReadableFile> Spool(
      const std::function<std::size_t(std::span<std::uint8_t>)>& read, std::int64_t limit);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // The length when the file was opened.
  std::int64_t length() const { return length_; }
  // The attributes of a named file when it was opened.
  const FileAttributes& attributes() const { return attributes_; }
  // Reads up to `n` bytes from `offset` on into `out`; returns how many the file held.
  std::size_t ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t n) const;
  // Whether the file still has the length and the change time it had when it was opened:
  // any write to it since, by anyone, changed the change time.
  bool Unchanged() const;

 private:
  ReadableFile(int fd, std::int64_t length, timespec changed)
      : fd_(fd), length_(length), changed_(changed) {}

  std::filesystem::path name_;
  int fd_;
  std::int64_t length_ = 0;
  timespec changed_{};
  FileAttributes attributes_;
};

enum class OnExisting { kReplace, kFail };

// Readable and writable by its owner alone (0600), modified now: for a file holding a key.
FileAttributes PrivateAttributes();

// Whether `name` is that of a staged file not yet in place: one a run left behind when it was
// stopped, on a file system without unnamed files. A walk over directories skips these.
bool IsStagingName(const std::filesystem::path& name);

// When a staged file goes to disk: all at its commit, or also in stretches while it is
// written, for a writer whose waits nobody else waits for.
enum class Flush { kAtCommit, kAsWritten };

// Creates `name` holding the pieces one after the other, or replaces it (kReplace); with
// kFail an existing file of that name is never replaced and fails with "File already
// exists". Returns the identity of the written file.
FileIdentity WriteFile(const std::filesystem::path& name,
                       std::span<const std::span<const std::uint8_t>> pieces, OnExisting existing);

// An output written piece by piece while its content is still being made: WriteFile spread
// over time. The new file is created by the constructor, and removed again by the destructor
// unless Commit put it in place.
class StagedFile {
 public:
  StagedFile(const std::filesystem::path& name, OnExisting existing,
             Flush flush = Flush::kAtCommit);
  ~StagedFile();
  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) noexcept;

  // Appends `bytes`; their write-back to disk starts as whole stretches fill. Small pieces
  // are held back and written together, so a write may fail at a later Append, WriteOut or
  // Commit.
  void Append(std::span<const std::uint8_t> bytes);
  // Writes the bytes held back and frees their buffer.
  void WriteOut();
  // The output takes the permissions and modification time of `source` (and, when running
  // as root, its owner and group) at Commit, before it shows under its name.
  void KeepAttributes(const FileAttributes& source);
  // Flushes, closes and puts the file in place under the output name, then makes that
  // durable; returns the written file's identity. Any thread may commit.
  FileIdentity Commit();

 private:
  class Temporary;
  // Writes `bytes` at the end of the file, each system in its own way.
  void WriteStaged(std::span<const std::uint8_t> bytes);
  void WipeHeld();

  std::filesystem::path name_;
  OnExisting existing_;
  Flush flush_;
  std::unique_ptr<Temporary> temp_;
  std::optional<FileAttributes> source_;
  std::vector<std::uint8_t> held_;  // appended, not yet written
  std::int64_t offset_ = 0;
  std::int64_t written_back_ = 0;
};

// Fails with "File already exists" when there is a file, a directory or a link of that name.
void RefuseExisting(const std::filesystem::path& name);

// True when `name` itself (not a file it links to) is the file of `identity`: the same device
// and inode, whatever it holds now.
bool IsFile(const std::filesystem::path& name, const FileIdentity& identity);

void DeleteFile(const std::filesystem::path& name);

}  // namespace skarnel::platform
