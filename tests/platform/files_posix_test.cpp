// The file layer's cases of POSIX systems alone: unnamed and private staged files, modes and
// owners, directories swapped for links, and a run killed before its rename.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "file_layer.hpp"

namespace skarnel::platform {
namespace {

using namespace testing;

// A staged file shows under no name until its commit; without unnamed files it is a named
// file for its owner only, recognised as such, and gone once committed or dropped. The
// output's name is kept whole however long (a short one fits inside its string).
TEST_F(FileLayer, StagedFilesShowNoneOrAPrivateNameUntilCommitted) {
  const std::string out = "an-output-of-a-longer-name.zqk";
  for (const bool unnamed : {true, false}) {
    for (const auto existing : {OnExisting::kFail, OnExisting::kReplace}) {
      if (!unnamed) InjectFileFault(FileOp::kCreate, EOPNOTSUPP);
      std::filesystem::remove(dir / out);
      StagedFile file(dir / out, existing);
      file.Append(Bytes{1, 2, 3});
      const std::set<std::string> staged = dir.Entries();
      if (unnamed) {
        EXPECT_TRUE(staged.empty());
      } else {
        ASSERT_EQ(staged.size(), 1u);
        const auto name = dir / *staged.begin();
        EXPECT_TRUE(IsStagingName(name));
        EXPECT_EQ(std::filesystem::status(name).permissions(), std::filesystem::perms(0600));
      }
      file.Commit();
      EXPECT_EQ(dir.Entries(), std::set<std::string>{out});
      EXPECT_EQ(ReadBytes(dir / out), (Bytes{1, 2, 3}));
    }
    InjectFileFault(FileOp::kCreate, EOPNOTSUPP);
    { StagedFile dropped(dir / "dropped", OnExisting::kFail); }
    EXPECT_EQ(dir.Entries(), std::set<std::string>{out});
  }
  EXPECT_FALSE(IsStagingName("report.tmp"));
  EXPECT_FALSE(IsStagingName(".skarnel-key"));
}

// Outputs get the permissions of a new file, or those of their source with its time and,
// for root, its owner; set-id bits only where the owner is the source's.
TEST_F(FileLayer, OutputsTakeTheirModeAndTheirSourcesAttributes) {
  const mode_t mask = umask(027);
  umask(mask);
  Write(dir / "plain", {1}, {}, OnExisting::kFail);
  EXPECT_EQ(std::filesystem::status(dir / "plain").permissions(),
            std::filesystem::perms(0666 & ~mask));

  struct Case {
    mode_t mode;
    uid_t owner;
    mode_t expected;
  };
  const uid_t me = geteuid();
  const uid_t other = me == 0 ? 4321 : me + 1;
  const std::vector<Case> cases = {
      {0600, me, 0600}, {04755, me, 04755}, {04755, other, me == 0 ? 04755u : 0755u}};
  for (const Case& c : cases) {
    FileAttributes source{S_IFREG | c.mode, {1'000'000'000, 42}, c.owner, getegid()};
    std::filesystem::remove(dir / "out");
    StagedFile file(dir / "out", OnExisting::kFail);
    file.Append(Bytes{7});
    file.KeepAttributes(source);
    file.Commit();
    struct stat st {};
    ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << c.mode;
    EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 42);
    EXPECT_EQ(st.st_uid, me == 0 ? c.owner : me);
  }

  // A source's attributes as it was opened.
  WriteBytes(dir / "f", {1});
  chmod((dir / "f").c_str(), 0640);
  ReadableFile file(dir / "f");
  struct stat st {};
  ASSERT_EQ(stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(file.attributes().mode, st.st_mode);
  EXPECT_EQ(file.attributes().modified.tv_nsec, st.st_mtim.tv_nsec);
}

// The output's directory swapped for a link to another just before the commit: the output
// lands in the directory the file was staged in, under its new name, and nothing reaches
// the link's target.
TEST_F(FileLayer, OutputStaysInItsDirectorySwappedForALink) {
  namespace fs = std::filesystem;
  for (const bool unnamed : {true, false}) {
    for (const auto existing : {OnExisting::kFail, OnExisting::kReplace}) {
      SCOPED_TRACE(std::to_string(unnamed) + " " + std::to_string(static_cast<int>(existing)));
      fs::remove_all(dir / "out");
      fs::remove_all(dir / "moved");
      fs::remove_all(dir / "elsewhere");
      fs::create_directory(dir / "out");
      fs::create_directory(dir / "elsewhere");
      if (existing == OnExisting::kReplace) WriteBytes(dir / "elsewhere/f", {9});
      if (!unnamed) InjectFileFault(FileOp::kCreate, EOPNOTSUPP);
      StagedFile file(dir / "out/f", existing);
      file.Append(Bytes{1, 2});
      InjectFileAction(FileOp::kFlush, [&] {
        fs::rename(dir / "out", dir / "moved");
        fs::create_directory_symlink(dir / "elsewhere", dir / "out");
      });
      file.Commit();
      EXPECT_EQ(ReadBytes(dir / "moved/f"), (Bytes{1, 2}));
      const std::set<std::string> untouched =
          existing == OnExisting::kReplace ? std::set<std::string>{"f"} : std::set<std::string>{};
      std::set<std::string> target;
      for (auto& e : fs::directory_iterator(dir / "elsewhere")) {
        target.insert(e.path().filename().string());
      }
      EXPECT_EQ(target, untouched);
      if (existing == OnExisting::kReplace) {
        EXPECT_EQ(ReadBytes(dir / "elsewhere/f"), Bytes{9});
      }
    }
  }
}

// An output directory named through a link is followed when the link is the user's own (or
// root's); a link someone else put there is refused before any file is made.
TEST_F(FileLayer, OutputDirectoryLinksOfOthersAreRefused) {
  namespace fs = std::filesystem;
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "mine");
  WriteFile(dir / "mine/f", {}, OnExisting::kFail);
  EXPECT_TRUE(fs::exists(dir / "real/f"));
  if (geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root";
  fs::create_directory_symlink(dir / "real", dir / "theirs");
  ASSERT_EQ(lchown((dir / "theirs").c_str(), 4321, 4321), 0);
  EXPECT_EQ(ErrorOf([&] { WriteFile(dir / "theirs/g", {}, OnExisting::kFail); }),
            error_number::kPathFileAccess);
  EXPECT_FALSE(fs::exists(dir / "real/g"));
}

// A run killed between the link to a fresh name and the rename over the output leaves a file
// that only its owner can read, under a name that walks pass over; the old output stays.
TEST_F(FileLayer, KillBeforeTheRenameOverTheOutputLeavesAPrivateFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    WriteBytes(dir / "out", {7});
    EXPECT_EXIT(
        {
          umask(022);
          if (!unnamed) InjectFileFault(FileOp::kCreate, EOPNOTSUPP);
          InjectFileAction(FileOp::kRename, [] { std::raise(SIGKILL); });
          Write(dir / "out", {1}, {2}, OnExisting::kReplace);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::set<std::string> entries = dir.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / "out"), Bytes{7});
    const auto left = dir / *entries.begin();
    EXPECT_TRUE(IsStagingName(left)) << left;
    EXPECT_EQ(ReadBytes(left), (Bytes{1, 2}));
    EXPECT_EQ(std::filesystem::status(left).permissions(), std::filesystem::perms(0600));
  }
}

}  // namespace
}  // namespace skarnel::platform
