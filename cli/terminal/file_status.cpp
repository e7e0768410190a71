/*
 * Fills a FileStatus from a single stat or lstat call, so type, size and identity describe the
 * same moment. On failure only the error is set, and the type stays `none`.
 */
#include "terminal/file_status.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace skarnel::cli {

FileStatus StatusOf(const std::filesystem::path& path, bool link_itself) {
  namespace fs = std::filesystem;
  FileStatus status;
  struct stat st {};
  if ((link_itself ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) != 0) {
    status.error = std::error_code(errno, std::generic_category());
    return status;
  }
  // Devices, pipes and sockets all become `unknown`.
  status.type = S_ISREG(st.st_mode)   ? fs::file_type::regular
                : S_ISDIR(st.st_mode) ? fs::file_type::directory
                : S_ISLNK(st.st_mode) ? fs::file_type::symlink
                                      : fs::file_type::unknown;
  status.size = st.st_size;
  status.identity = IdentityOf(st);
  return status;
}

}  // namespace skarnel::cli
