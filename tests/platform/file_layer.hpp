// The fixture of the file layer's tests on every system: a scratch directory, the fault
// table cleared after each test, and the error a call raises.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "common/scratch_files.hpp"
#include "platform/errors.hpp"
#include "platform/file_faults.hpp"
#include "platform/files.hpp"

namespace skarnel::platform::testing {

using skarnel::testing::Bytes;
using skarnel::testing::ReadBytes;
using skarnel::testing::ScratchDir;
using skarnel::testing::WriteBytes;

class FileLayer : public ::testing::Test {
 protected:
  void TearDown() override { ClearFileFaults(); }

  static FileIdentity Write(const std::filesystem::path& p, const Bytes& a, const Bytes& b,
                            OnExisting existing) {
    std::span<const std::uint8_t> pieces[] = {a, b};
    return WriteFile(p, pieces, existing);
  }
  // The number of the error `f` raises, 0 when it raises none.
  template <class F>
  static std::int32_t ErrorOf(F&& f, String* description = nullptr) {
    try {
      f();
    } catch (const RuntimeError& e) {
      if (description) *description = e.description();
      return e.number();
    }
    return 0;
  }

  ScratchDir dir;
};

}  // namespace skarnel::platform::testing
