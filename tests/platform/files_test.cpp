#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_files.hpp"
#include "platform/file_faults.hpp"

namespace skarnel::platform {
namespace {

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

// Small pieces are held back and written with later ones; the file holds every piece in
// order whatever their sizes, and a held piece that fails to write fails the commit.
TEST_F(FileLayer, StagedPiecesComeOutInOrderWhateverTheirSizes) {
  const Bytes content = skarnel::testing::RandomBytes(29 + 215 + 70000 + 2 + 65536 + 1 + 40000);
  std::size_t at = 0;
  StagedFile file(dir / "out", OnExisting::kFail);
  for (std::size_t size : {29, 215, 0, 70000, 2, 65536, 1, 40000}) {
    file.Append({content.data() + at, size});
    at += size;
  }
  file.Commit();
  EXPECT_EQ(ReadBytes(dir / "out"), content);

  StagedFile failing(dir / "failing", OnExisting::kFail);
  failing.Append({content.data(), 100});
  InjectFileFault(FileOp::kWrite, ENOSPC);
  EXPECT_EQ(ErrorOf([&] { failing.Commit(); }), error_number::kDiskFull);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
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
}

TEST_F(FileLayer, WritesPiecesInOrderAndReplacesOrRefuses) {
  auto out = dir / "out";
  FileIdentity id = Write(out, {1, 2}, {3}, OnExisting::kFail);
  EXPECT_EQ(ReadBytes(out), (Bytes{1, 2, 3}));
  EXPECT_TRUE(IsFile(out, id));

  String description;
  EXPECT_EQ(ErrorOf([&] { Write(out, {9}, {}, OnExisting::kFail); }, &description),
            error_number::kFileAlreadyExists);
  EXPECT_EQ(description, u"File already exists");
  EXPECT_EQ(ReadBytes(out), (Bytes{1, 2, 3}));

  FileIdentity replaced = Write(out, {9}, {}, OnExisting::kReplace);
  EXPECT_EQ(ReadBytes(out), Bytes{9});
  EXPECT_FALSE(IsFile(out, id));
  EXPECT_TRUE(IsFile(out, replaced));
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
}

TEST_F(FileLayer, ConcurrentCommitsIntoOneDirectoryAllLand) {
  constexpr int kThreads = 12;
  constexpr int kFilesEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        const Bytes content{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i)};
        Write(dir / ("f" + std::to_string(t * kFilesEach + i)), content, content,
              OnExisting::kFail);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(dir.Entries().size(), std::size_t{kThreads * kFilesEach});
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kFilesEach; ++i) {
      const auto a = static_cast<std::uint8_t>(t), b = static_cast<std::uint8_t>(i);
      EXPECT_EQ(ReadBytes(dir / ("f" + std::to_string(t * kFilesEach + i))), (Bytes{a, b, a, b}));
    }
  }
}

TEST_F(FileLayer, ReadsByPositionAndTheFirstBytes) {
  Bytes content = skarnel::testing::RandomBytes(70000);
  WriteBytes(dir / "f", content);
  chmod((dir / "f").c_str(), 0640);
  ReadableFile file(dir / "f");
  EXPECT_EQ(file.length(), 70000);
  struct stat st {};
  ASSERT_EQ(stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(file.attributes().mode, st.st_mode);
  EXPECT_EQ(file.attributes().modified.tv_nsec, st.st_mtim.tv_nsec);
  Bytes piece(1000);
  EXPECT_EQ(file.ReadAt(69500, piece.data(), piece.size()), 500u);  // up to the end
  EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 500, content.begin() + 69500));
  EXPECT_EQ(FileLength(dir / "f"), 70000);
  EXPECT_EQ(ReadFirstBytes(dir / "f", 29), Bytes(content.begin(), content.begin() + 29));
  WriteBytes(dir / "short", {5, 6});
  EXPECT_EQ(ReadFirstBytes(dir / "short", 29), (Bytes{5, 6}));
  InjectFileFault(FileOp::kRead, EIO);
  EXPECT_EQ(ErrorOf([&] { file.ReadAt(0, piece.data(), piece.size()); }), error_number::kDeviceIo);

  // A stream is spooled whole, and one past the limit fails once it passes it.
  setenv("TMPDIR", dir.path().c_str(), 1);
  std::size_t at = 0;
  auto reader = [&](std::span<std::uint8_t> buffer) {
    const std::size_t n = std::min<std::size_t>({buffer.size(), content.size() - at, 999});
    std::copy_n(content.begin() + at, n, buffer.begin());
    at += n;
    return n;
  };
  auto spooled = ReadableFile::Spool(reader, 70000);
  ASSERT_EQ(spooled->length(), 70000);
  Bytes all(70000);
  EXPECT_EQ(spooled->ReadAt(0, all.data(), all.size()), 70000u);
  EXPECT_TRUE(all == content);
  at = 0;
  EXPECT_EQ(ErrorOf([&] { ReadableFile::Spool(reader, 69999); }), error_number::kOverflow);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"f", "short"}));
  unsetenv("TMPDIR");
}

TEST_F(FileLayer, FailuresCarryTheirKind) {
  struct Case {
    const char* what;
    std::function<void()> op;
    std::int32_t number;
    String description;
  };
  auto missing = dir / "missing";
  auto no_dir = dir / "nodir" / "f";
  std::filesystem::create_directory(dir / "sub");
  const Case cases[] = {
      {"read missing", [&] { ReadableFile{missing}; }, 53, u"File not found"},
      {"length missing", [&] { FileLength(missing); }, 53, u"File not found"},
      {"delete missing", [&] { DeleteFile(missing); }, 53, u"File not found"},
      {"read in missing dir", [&] { ReadableFile{no_dir}; }, 76, u"Path not found"},
      {"write in missing dir", [&] { Write(no_dir, {1}, {}, OnExisting::kReplace); }, 76,
       u"Path not found"},
      {"read a directory", [&] { ReadableFile{dir / "sub"}; }, 75, u"Path/File access error"},
      {"write over a directory", [&] { Write(dir / "sub", {1}, {}, OnExisting::kReplace); }, 75,
       u"Path/File access error"},
      {"name with 0", [&] { NativeName(String(u"a\0b", 3)); }, 52, u"Bad file name or number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    String description;
    EXPECT_EQ(ErrorOf(c.op, &description), c.number);
    EXPECT_EQ(description, c.description);
  }
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"sub"});
}

TEST_F(FileLayer, InjectedWriteFaultsLeaveTheOldFileAndNoTemporary) {
  struct Case {
    FileOp op;
    int error;
    std::int32_t number;
  };
  const Case cases[] = {
      {FileOp::kCreate, EACCES, 70}, {FileOp::kWrite, ENOSPC, 61}, {FileOp::kWrite, EDQUOT, 61},
      {FileOp::kFlush, EIO, 57},     {FileOp::kRename, EROFS, 70}, {FileOp::kRename, EBUSY, 75},
  };
  auto out = dir / "out";
  WriteBytes(out, {7, 7});
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    InjectFileFault(c.op, c.error);
    EXPECT_EQ(ErrorOf([&] { Write(out, {1}, {2}, OnExisting::kReplace); }), c.number);
    EXPECT_EQ(ReadBytes(out), (Bytes{7, 7}));
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
  }
}

TEST_F(FileLayer, InjectedFaultStrikesAfterTheSkippedOperations) {
  WriteBytes(dir / "f", {1});
  InjectFileFault(FileOp::kLength, ENOMEM, 1);
  EXPECT_EQ(FileLength(dir / "f"), 1);
  EXPECT_EQ(ErrorOf([&] { FileLength(dir / "f"); }), error_number::kOutOfMemory);
  EXPECT_EQ(FileLength(dir / "f"), 1);

  InjectFileFault(FileOp::kRead, EIO, 1);
  ReadableFile file(dir / "f");
  std::uint8_t byte = 0;
  EXPECT_EQ(file.ReadAt(0, &byte, 1), 1u);
  EXPECT_EQ(ErrorOf([&] { file.ReadAt(0, &byte, 1); }), error_number::kDeviceIo);
  InjectFileFault(FileOp::kDelete, EPERM);
  EXPECT_EQ(ErrorOf([&] { DeleteFile(dir / "f"); }), error_number::kPermissionDenied);
  EXPECT_EQ(ReadBytes(dir / "f"), Bytes{1});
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
