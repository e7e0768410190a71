// A file's identity: what it takes to tell that a source is still the file that was read.
#include "skarnel/file_identity.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace skarnel {
namespace {

namespace fs = std::filesystem;

// Opening truncates an existing file but keeps its inode. The stream is a temporary, so the text
// is flushed and the file closed before the function returns.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sets the modification time of `path` to what `identity` holds, as a tool can.
void SetModified(const fs::path& path, const FileIdentity& identity) {
  const timespec when{identity.modified_ns / 1'000'000'000, identity.modified_ns % 1'000'000'000};
  const timespec times[2] = {when, when};
  // This sets access and modification time to the nanosecond, but the kernel stamps the change
  // time itself, and no argument here can set that back.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "identity-XXXXXX").native();
    // mkdtemp replaces the X's inside the string, so the pattern has to be writable and is copied
    // to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileIdentityTest, TheSameFileUntouchedIsStillTheFile) {
  const fs::path file = dir_ / "a";
  Write(file, "some content");
  const auto identity = IdentityOf(file);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->size, 12);
  struct stat st {};
  // lstat describes the name itself and would not follow a link, which is how the path form has to
  // look at it too.
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_EQ(IdentityOf(st), *identity);
  EXPECT_TRUE(StillTheFile(file, *identity));
}

// Every change that a size and a modification time alone would miss.
TEST_F(FileIdentityTest, AChangeOrAnotherFileUnderTheNameIsNot) {
  const std::string content = "some content";
  const struct {
    const char* what;
    std::function<void(const fs::path&, const FileIdentity&)> change;
  } cases[] = {
      {"rewritten in place, its time set back",
       [&](const fs::path& file, const FileIdentity& was) {
         // Also 12 bytes, written to the same inode, so size, modification time and inode all
         // match; the change time is what is left to differ.
         Write(file, "other things");
         SetModified(file, was);
       }},
      {"replaced by a copy with the same time",
       [&](const fs::path& file, const FileIdentity& was) {
         // The copy is made while the original still exists, so it cannot be given the same inode
         // number.
         const fs::path copy = file.parent_path() / "copy";
         Write(copy, content);
         SetModified(copy, was);
         fs::rename(copy, file);
       }},
      {"replaced by a link to it",
       [&](const fs::path& file, const FileIdentity&) {
         // Following the link would reach the very file that was read, with its old content, size
         // and modification time, yet the name no longer holds that file.
         const fs::path moved = file.parent_path() / "moved";
         fs::rename(file, moved);
         fs::create_symlink(moved, file);
       }},
      {"removed", [&](const fs::path& file, const FileIdentity&) { fs::remove(file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A file name per case keeps one case's leftovers, such as the link, out of the next.
    const fs::path file = dir_ / c.what;
    Write(file, content);
    const auto identity = IdentityOf(file);
    ASSERT_TRUE(identity);
    c.change(file, *identity);
    EXPECT_FALSE(StillTheFile(file, *identity));
  }
  EXPECT_EQ(IdentityOf(dir_ / "missing"), std::nullopt);
}

}  // namespace
}  // namespace skarnel
