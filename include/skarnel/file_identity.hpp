// What makes a file the one a host read, so that it can tell, before it removes a source it
// has encrypted or decrypted, that nobody changed or replaced it meanwhile: device, inode,
// size, and the modification and change times to the nanosecond. The change time catches a
// write whose modification time was set back afterwards, since no user can set it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "skarnel/export.h"

struct stat;

namespace skarnel {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // nanoseconds since 1970
  std::int64_t changed_ns = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names, following a symbolic link; nothing when the name
// cannot be examined.
SKARNEL_CXX_API std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
#ifndef _WIN32
// The identity in what stat, lstat or fstat found, for a host that has looked already.
SKARNEL_CXX_API FileIdentity IdentityOf(const struct ::stat& st);
#endif
// Whether `path` itself (not a file it links to) is still the regular file of `identity`.
SKARNEL_CXX_API bool StillTheFile(const std::filesystem::path& path, const FileIdentity& identity);

}  // namespace skarnel
