// Runs a write of the staged file and reports its run-time error as a WriteResult.
#pragma once

#include "skarnel/error.hpp"
#include "skarnel/output_file.hpp"

namespace skarnel::file {

template <typename Write>
WriteResult Attempt(Write&& write) {
  try {
    write();
    return {};
  } catch (const RuntimeError& error) {
    WriteResult failed;
    failed.error = error.number();
    failed.message = error.description();
    if (const auto* file_error = dynamic_cast<const FileError*>(&error)) {
      failed.system_error = file_error->system_error();
      failed.hint = file_error->system_reason();
    }
    return failed;
  }
}

}  // namespace skarnel::file
