// Putting a finished output in place under its name on Windows.
#pragma once

#include <filesystem>

#include "platform/file_calls_windows.hpp"
#include "platform/files.hpp"

namespace skarnel::platform {

// Gives the open file `file` its name `to`, replacing an existing file only with kReplace,
// also one that is open: with the POSIX rename where the file system has it, else by setting
// the open one aside. The rename through the handle needs no second open; where the file
// system refuses it, the file is closed and moved by name, through to the disk.
void Rename(Handle& file, const std::filesystem::path& from, const std::filesystem::path& to,
            OnExisting existing);

}  // namespace skarnel::platform
