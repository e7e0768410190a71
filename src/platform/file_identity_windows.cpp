#include <windows.h>

#include "skarnel/file_identity.hpp"

namespace skarnel {
namespace {

// Nanoseconds since 1970 of a count of 100 ns since 1601.
std::int64_t Nanoseconds(std::int64_t since_1601) {
  constexpr std::int64_t k1601To1970 = 116'444'736'000'000'000;
  return (since_1601 - k1601To1970) * 100;
}

// The identity of the open file `file`, and whether it is a regular file (neither a
// directory nor a link).
std::optional<FileIdentity> IdentityOfHandle(HANDLE file, bool* regular) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  if (!::GetFileInformationByHandle(file, &info) ||
      !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)) {
    return std::nullopt;
  }
  if (regular) {
    *regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                         FILE_ATTRIBUTE_DEVICE)) == 0;
  }
  return FileIdentity{
      info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow),
      Nanoseconds(times.LastWriteTime.QuadPart), Nanoseconds(times.ChangeTime.QuadPart)};
}

// Opens `path` to read its attributes only, so that no sharing mode of another stands in the
// way; `link_itself` opens a link rather than what it points to.
std::optional<FileIdentity> IdentityOfName(const std::filesystem::path& path, bool link_itself,
                                           bool* regular) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (link_itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  auto identity = IdentityOfHandle(file, regular);
  ::CloseHandle(file);
  return identity;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  return IdentityOfName(path, false, nullptr);
}

bool StillTheFile(const std::filesystem::path& path, const FileIdentity& identity) {
  bool regular = false;
  const auto now = IdentityOfName(path, true, &regular);
  return now && regular && *now == identity;
}

}  // namespace skarnel
