// The names of staged files, ".skarnel-PROCESS-RANDOM.tmp", which walks pass over
// (IsStagingName in files.hpp). They are ASCII, so one spelling serves the narrow names of
// POSIX systems and the wide names of Windows alike.
#pragma once

#include <filesystem>

namespace skarnel::platform {

// A fresh name, without a folder, for a staged file of this process.
std::filesystem::path StagingName();

}  // namespace skarnel::platform
