/*
 * Converts the system's own file time records to signed nanoseconds since 1970 and back, with one
 * set of functions for Windows and one for POSIX. Reads pass through a helper that fetches the
 * record and another that converts it, and a failed system call is reported as a test failure on
 * the spot. The wait for a later change time uses only these reads and the standard library, so it
 * is written once for both systems.
 */
#include "common/file_attributes.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <fstream>

namespace skarnel::testing {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr std::int64_t k1601To1970 = 116'444'736'000'000'000;

FILE_BASIC_INFO TimesOf(const fs::path& name) {
  FILE_BASIC_INFO info{};
  // Backup semantics let a directory be opened too, and full sharing lets the open succeed beside
  // other handles that permit it.
  HANDLE file = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // ASSERT cannot be used in a function that returns a value, so the code runs on and a failed
  // open yields the zeroed record.
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << name;
  EXPECT_TRUE(::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info));
  ::CloseHandle(file);
  return info;
}

std::int64_t Nanoseconds(LARGE_INTEGER since_1601) {
  return (since_1601.QuadPart - k1601To1970) * 100;
}
#else
struct stat StatOf(const fs::path& name) {
  struct stat st {};
  EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
  return st;
}

std::int64_t Nanoseconds(const timespec& t) {
  // The seconds are widened before the multiplication, so a 32-bit time_t cannot overflow: 1 s and
  // 5 ns give 1,000,000,005.
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}
#endif

}  // namespace

#ifdef _WIN32
std::int64_t ModifiedTime(const fs::path& name) {
  return Nanoseconds(TimesOf(name).LastWriteTime);
}

void SetModifiedTime(const fs::path& name, std::int64_t ns) {
  HANDLE file = ::CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
  // Division drops what is below one step: 1,234 ns becomes 12 steps after 1970. FILETIME then
  // takes the low 32 bits first.
  const std::uint64_t since_1601 = static_cast<std::uint64_t>(ns / 100 + k1601To1970);
  const FILETIME when{static_cast<DWORD>(since_1601), static_cast<DWORD>(since_1601 >> 32)};
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &when));
  ::CloseHandle(file);
}

std::int64_t ChangeTime(const fs::path& name) {
  return Nanoseconds(TimesOf(name).ChangeTime);
}

fs::perms NewFilePermissions() {
  return fs::perms(0666);
}
#else
std::int64_t ModifiedTime(const fs::path& name) {
  return Nanoseconds(StatOf(name).st_mtim);
}

void SetModifiedTime(const fs::path& name, std::int64_t ns) {
  const timespec when{static_cast<time_t>(ns / 1'000'000'000),
                      static_cast<long>(ns % 1'000'000'000)};
  // The first entry is the access time, so it is set along with the modification time.
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

std::int64_t ChangeTime(const fs::path& name) {
  return Nanoseconds(StatOf(name).st_ctim);
}

fs::perms NewFilePermissions() {
  // The umask can be read only by setting it, and it belongs to the whole process, so it is put
  // back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return fs::perms(0666 & ~mask);
}
#endif

// A probe beside `name` is written until the file system's clock gives it a later time.
void PastItsChangeTime(const fs::path& name) {
  const std::int64_t changed = ChangeTime(name);
  const fs::path probe = name.parent_path() / "change-time-probe";
  // The temporary stream closes at the end of its statement, before the time is read. An equal
  // time repeats the write, since only a strictly later one will do.
  do {
    std::ofstream(probe, std::ios::binary | std::ios::trunc) << "probe";
  } while (ChangeTime(probe) <= changed);
  fs::remove(probe);
}

}  // namespace skarnel::testing
