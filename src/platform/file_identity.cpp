/*
 * Records a file's device, inode, size and nanosecond times, and compares them later with what a
 * path names.
 */
#include "skarnel/file_identity.hpp"

#include <sys/stat.h>

namespace skarnel {
namespace {

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

FileIdentity IdentityOf(const struct ::stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct ::stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

// lstat does not follow links, so a symbolic link at the path fails the regular-file test even if
// it leads to the same file.
bool StillTheFile(const std::filesystem::path& path, const FileIdentity& identity) {
  struct ::stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IdentityOf(st) == identity;
}

}  // namespace skarnel
