// A file's identity: what it takes to tell that a source is still the file that was read.
#include "skarnel/file_identity.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/file_attributes.hpp"
#include "common/scratch_files.hpp"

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
  testing::SetModifiedTime(path, identity.modified_ns);
}

// Links need no rights on POSIX systems; on Windows they need a privilege (or the developer
// mode) that a test cannot count on, and Wine 8 makes none that opens.
bool MakesLinks() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

class FileIdentityTest : public ::testing::Test {
 protected:
  testing::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.path();
};

TEST_F(FileIdentityTest, TheSameFileUntouchedIsStillTheFile) {
  const fs::path file = dir_ / "a";
  Write(file, "some content");
  const auto identity = IdentityOf(file);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->size, 12);
  EXPECT_EQ(identity->modified_ns, testing::ModifiedTime(file));
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_EQ(IdentityOf(st), *identity);
#endif
  EXPECT_TRUE(StillTheFile(file, *identity));
  EXPECT_FALSE(StillTheFile(dir_, *IdentityOf(dir_))) << "a directory is no regular file";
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
         Write(file, "other things");
         SetModified(file, was);
       }},
      {"replaced by a copy with the same time",
       [&](const fs::path& file, const FileIdentity& was) {
         const fs::path copy = file.parent_path() / "copy";
         Write(copy, content);
         SetModified(copy, was);
         fs::rename(copy, file);
       }},
      {"replaced by a link to it",
       [&](const fs::path& file, const FileIdentity&) {
         const fs::path moved = file.parent_path() / "moved";
         fs::rename(file, moved);
         fs::create_symlink(moved, file);
       }},
      {"removed", [&](const fs::path& file, const FileIdentity&) { fs::remove(file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string_view(c.what).ends_with("link to it") && !MakesLinks()) continue;
    const fs::path file = dir_ / c.what;
    Write(file, content);
    const auto identity = IdentityOf(file);
    ASSERT_TRUE(identity);
    testing::PastItsChangeTime(file);
    c.change(file, *identity);
    EXPECT_FALSE(StillTheFile(file, *identity));
  }
  EXPECT_EQ(IdentityOf(dir_ / "missing"), std::nullopt);
}

}  // namespace
}  // namespace skarnel
