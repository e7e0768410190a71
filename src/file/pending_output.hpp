// What a PendingOutput holds: the staged file and the name it goes to.
#pragma once

#include <filesystem>
#include <utility>

#include "platform/files.hpp"
#include "skarnel/pending_output.hpp"

namespace skarnel {

struct PendingOutput::Impl {
  Impl(std::filesystem::path name, platform::StagedFile file)
      : name(std::move(name)), file(std::move(file)) {}
  std::filesystem::path name;
  platform::StagedFile file;
};

}  // namespace skarnel
