/*
 * Fills a FileStatus from the standard library's status and then from IdentityOf, which also
 * supplies the size.
 */
#include "terminal/file_status.hpp"

namespace skarnel::cli {

FileStatus StatusOf(const std::filesystem::path& path, bool link_itself) {
  namespace fs = std::filesystem;
  FileStatus status;
  const fs::file_status found =
      link_itself ? fs::symlink_status(path, status.error) : fs::status(path, status.error);
  if (status.error) return status;
  status.type = found.type();
  // A link examined as itself keeps size 0 and a default identity.
  if (status.type == fs::file_type::symlink) return status;
  if (const auto identity = IdentityOf(path)) {
    status.identity = *identity;
    status.size = identity->size;
  }
  return status;
}

}  // namespace skarnel::cli
