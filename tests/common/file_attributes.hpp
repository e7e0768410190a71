// File times as the file system keeps them, in nanoseconds since 1970 (in steps of 100 ns
// on Windows), and the mode of a new file, for the tests of every layer.
#pragma once

#include <cstdint>
#include <filesystem>

namespace skarnel::testing {

std::int64_t ModifiedTime(const std::filesystem::path& name);
// Sets the modification time of `name`, as a tool can.
void SetModifiedTime(const std::filesystem::path& name, std::int64_t ns);
// The change time, which no user can set: any write to the file moves it.
std::int64_t ChangeTime(const std::filesystem::path& name);

// Waits until a write to a file would give it a later change time than `name` has, as a
// write a moment later by another process would: file times follow a coarse clock.
void PastItsChangeTime(const std::filesystem::path& name);

// The permissions a new file gets: 0666 less the umask; on Windows, which keeps only a
// read-only mark, 0666.
std::filesystem::perms NewFilePermissions();

}  // namespace skarnel::testing
