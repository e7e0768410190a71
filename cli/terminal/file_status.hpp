// What the system says of a name before the library looks at the file: its kind, size and
// identity, through a symbolic link or of the link itself. file_status.cpp asks POSIX's
// stat and lstat, file_status_windows.cpp the standard library and the library's identity.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "skarnel/file_identity.hpp"

namespace skarnel::cli {

struct FileStatus {
  std::error_code error;  // why the name could not be examined
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::int64_t size = 0;
  FileIdentity identity;
  // The name leads nowhere: no such file, or a part of it is no directory.
  bool Missing() const {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
  }
};

// `path` itself with `link_itself`, otherwise what a symbolic link leads to.
FileStatus StatusOf(const std::filesystem::path& path, bool link_itself);

}  // namespace skarnel::cli
