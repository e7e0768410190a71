// Scratch files for the tests of every layer: a scratch directory without "." in its path,
// and helpers that read, write and make bytes.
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

#include "platform/errors.hpp"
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
    std::string templ = (fs::temp_directory_path() / "skfileXXXXXX").string();
    EXPECT_EQ(templ.find('.'), std::string::npos);
    path_ = ::mkdtemp(templ.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }
  // The component's name of an entry: its path as UTF-16.
  String Name(std::string_view name) const {
    String text;
    platform::TextFromUtf8((path_ / name).native(), text);
    return text;
  }
  // Names of all entries, recursively, relative to the directory.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(path_)) {
      names.insert(fs::relative(e.path(), path_).string());
    }
    return names;
  }

 private:
  fs::path path_;
};

}  // namespace skarnel::testing
