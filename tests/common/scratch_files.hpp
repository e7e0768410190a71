// Scratch files for the tests of every layer: a scratch directory without "." in its path,
// the system's temporary folder pointed at it, and helpers that read, write and make bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "skarnel/types.hpp"

namespace skarnel::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline Bytes TextBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes RandomBytes(std::size_t n, unsigned seed = 7) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(gen());
  return b;
}

// Text with a skewed letter distribution, so that it compresses into the coded form.
inline Bytes LetterText(std::size_t n, unsigned seed = 3) {
  static constexpr std::string_view kWords[] = {
      "the ", "file ", "is ", "encrypted ", "and ", "compressed ", "again\n", "of ", "a "};
  std::mt19937 gen(seed);
  Bytes b;
  while (b.size() < n) {
    auto w = kWords[gen() % std::size(kWords)];
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(n);
  return b;
}

// A scratch directory whose path holds no ".", removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    std::uniform_int_distribution<int> letter(0, 25);
    do {
      std::string name = "skfile";
      for (int k = 0; k < 8; ++k) name += static_cast<char>('a' + letter(random));
      path_ = fs::temp_directory_path() / name;
    } while (!fs::create_directory(path_));
    EXPECT_EQ(path_.native().find('.'), fs::path::string_type::npos);
  }
  // Read-only entries too: Windows removes none.
  ~ScratchDir() {
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(path_, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // The path of the entry `name`, given in UTF-8.
  fs::path operator/(std::string_view name) const {
    return path_ / std::u8string(name.begin(), name.end());
  }
  // The component's name of an entry: its path as UTF-16.
  String Name(std::string_view name) const { return *platform::ComponentName(*this / name); }
  // Names of all entries, recursively, relative to the directory, in UTF-8 with "/" between
  // their parts.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(path_)) {
      const std::u8string name = fs::relative(e.path(), path_).generic_u8string();
      names.emplace(name.begin(), name.end());
    }
    return names;
  }
  // The entries a walk shows: a staged output has no name yet, or one that walks pass over
  // (always so on Windows, where it is a hidden file).
  std::set<std::string> Shown() const {
    std::set<std::string> names = Entries();
    std::erase_if(names, [](const std::string& name) { return platform::IsStagingName(name); });
    return names;
  }

 private:
  fs::path path_;
};

// Points the system's temporary folder (TMPDIR; TMP on Windows) at `dir` while it lives.
class TemporaryFolderAt {
 public:
  explicit TemporaryFolderAt(const fs::path& dir) {
#ifdef _WIN32
    _wputenv((L"TMP=" + dir.native()).c_str());
#else
    ::setenv("TMPDIR", dir.c_str(), 1);
#endif
  }
  ~TemporaryFolderAt() {
#ifdef _WIN32
    _wputenv(L"TMP=");
#else
    ::unsetenv("TMPDIR");
#endif
  }
  TemporaryFolderAt(const TemporaryFolderAt&) = delete;
  TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;
};

}  // namespace skarnel::testing
