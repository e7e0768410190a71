// The inputs of a file command: the files named, and with -r the regular files found by
// walking the directories named (symbolic links are not followed; links, special files and
// unfinished outputs met on the walk are skipped with a note). An input that cannot be used keeps
// its place in the list with the status and message it fails with, so that the run reports it in
// order.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console.hpp"

namespace skarnel::cli {

// What makes a file the one that was read: device, inode, size, and the modification and
// change times to the nanosecond. The change time catches a write whose modification time
// was set back: no user can set it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};
bool SameFile(const FileIdentity& a, const FileIdentity& b);
// Follows a symbolic link; nothing when the name cannot be examined.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
// Whether `path` itself (not a link) is still the regular file `identity` describes.
bool StillTheFile(const std::filesystem::path& path, const FileIdentity& identity);

struct Input {
  std::filesystem::path path;
  // The place under an output directory: the base name, or for a file found on a walk the
  // walked directory's name followed by the path below it.
  std::filesystem::path relative;
  FileIdentity identity;
  bool walked = false;  // found on a walk rather than named
  int status = 0;
  std::string message;
};

// Examines up to `parallel` operands at once.
std::vector<Input> CollectInputs(const std::vector<std::string>& operands, bool recursive,
                                 unsigned parallel, Console& console);

}  // namespace skarnel::cli
