// The inputs of a file command: the files named, and with -r the regular files found by
// walking the directories named (symbolic links are not followed; links, special files and
// unfinished outputs met on the walk are skipped with a note). An input that cannot be used keeps
// its place in the list with the status and message it fails with, so that the run reports it in
// order.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/crew.hpp"
#include "skarnel/file_identity.hpp"
#include "skarnel/files.hpp"
#include "terminal/console.hpp"

namespace skarnel::cli {

struct Input {
  std::filesystem::path path;
  // The place under an output directory: the base name, or for a file found on a walk the
  // walked directory's name followed by the path below it.
  std::filesystem::path relative;
  FileIdentity identity;
  bool walked = false;  // found on a walk rather than named
  bool link = false;    // named through a symbolic link
  int status = 0;
  std::string message;
  std::optional<FileJob> look;  // what the look found, for a file named
};

// A look at a regular file that is not empty, taken while the operands are examined.
using FileLook = std::function<FileJob(const std::filesystem::path&)>;

// Examines up to `parallel` operands at once on the crew, and takes `look` at each regular
// file among them that is not empty and has a UTF-8 name.
std::vector<Input> CollectInputs(const std::vector<std::string>& operands, bool recursive,
                                 unsigned parallel, Crew& crew, Console& console,
                                 const FileLook& look = nullptr);

}  // namespace skarnel::cli
