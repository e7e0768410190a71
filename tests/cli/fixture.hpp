// The test fixture: a fresh directory for each test, with the key file "key" in it, and the
// tool run inside that directory.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstddef>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "process.hpp"

namespace skarnel::cli_test {

inline constexpr char kKey[] = "Tr0ub4dor&3-sample";
inline constexpr char kWrongKey[] = "Wr0ng-key-entirely";
inline constexpr char kRefusedKey[] = "abcabc";
// A file long enough that a run over it can be caught at work.
inline constexpr std::size_t kLarge = 64u << 20;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Every file below the directory, as relative paths, sorted.
  std::vector<std::string> Listing() const;

  Outcome Tool(std::vector<std::string> args, std::string input = {},
               std::vector<std::string> env = {}) const;
  // The same with --key-file key.
  Outcome Keyed(std::vector<std::string> args, std::string input = {}) const;
  // A long run to start in the background: --key-file key, with the progress bar drawn so
  // that a test can see the run at work.
  Invocation KeyedRun(std::vector<std::string> args) const;

  std::filesystem::path dir_;
};

std::string RandomBytes(std::size_t size, std::uint32_t seed);

// Fails when one of the tests' keys shows in what the tool printed.
void ExpectNoKey(const Outcome& outcome);
void ExpectNoKey(const std::string& text);

}  // namespace skarnel::cli_test
