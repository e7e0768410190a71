// The file layer on every system: staged pieces, replacing and refusing outputs, reads by
// position and spooled streams, failures of every kind, injected and real.
#include "platform/files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "common/file_attributes.hpp"
#include "file_layer.hpp"

namespace skarnel::platform {
namespace {

using namespace testing;
using skarnel::testing::PastItsChangeTime;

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

  {
    StagedFile failing(dir / "failing", OnExisting::kFail);
    failing.Append({content.data(), 100});
    InjectFileFault(FileOp::kWrite, ENOSPC);
    EXPECT_EQ(ErrorOf([&] { failing.Commit(); }), error_number::kDiskFull);
  }
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
}

// An existing output is refused or replaced, also one still open for reading (the source of
// an output in its place), whose reader goes on reading the old bytes.
TEST_F(FileLayer, WritesPiecesInOrderAndReplacesOrRefuses) {
  auto out = dir.path() / u8"Grüße €";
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
  {
    const ReadableFile reading(out);
    Write(out, {4, 5}, {6}, OnExisting::kReplace);
    EXPECT_EQ(ReadBytes(out), (Bytes{4, 5, 6}));
    std::uint8_t old[2] = {};
    EXPECT_EQ(reading.ReadAt(0, old, 2), 1u);
    EXPECT_EQ(old[0], 9);
  }
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"Grüße €"}) << "the old file goes with its reader";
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

// A file opened for reading gives its bytes by position and tells a write since, and a
// stream is spooled whole.
TEST_F(FileLayer, ReadsByPositionAndTheFirstBytes) {
  Bytes content = skarnel::testing::RandomBytes(70000);
  WriteBytes(dir / "f", content);
  ReadableFile file(dir / "f");
  EXPECT_EQ(file.length(), 70000);
  const timespec modified = file.attributes().modified;
  EXPECT_EQ(modified.tv_sec * std::int64_t{1'000'000'000} + modified.tv_nsec,
            skarnel::testing::ModifiedTime(dir / "f"));
  Bytes piece(1000);
  EXPECT_EQ(file.ReadAt(69500, piece.data(), piece.size()), 500u);  // up to the end
  EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 500, content.begin() + 69500));
  EXPECT_EQ(FileLength(dir / "f"), 70000);
  EXPECT_EQ(ReadFirstBytes(dir / "f", 29), Bytes(content.begin(), content.begin() + 29));
  WriteBytes(dir / "short", {5, 6});
  EXPECT_EQ(ReadFirstBytes(dir / "short", 29), (Bytes{5, 6}));
  InjectFileFault(FileOp::kRead, EIO);
  EXPECT_EQ(ErrorOf([&] { file.ReadAt(0, piece.data(), piece.size()); }), error_number::kDeviceIo);
  EXPECT_TRUE(file.Unchanged());
  PastItsChangeTime(dir / "f");
  WriteBytes(dir / "f", Bytes(content.size(), 1));
  EXPECT_FALSE(file.Unchanged()) << "rewritten whole, at its length";

  // A stream is spooled whole, and one past the limit fails once it passes it.
  const skarnel::testing::TemporaryFolderAt temporary(dir.path());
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
  // Spooled under no name; on Windows, a hidden staged file that goes with its reader.
  EXPECT_EQ(dir.Shown(), (std::set<std::string>{"f", "short"}));
#ifdef _WIN32
  EXPECT_EQ(dir.Entries().size(), 3u);
#else
  EXPECT_EQ(dir.Entries().size(), 2u);
#endif
  spooled.reset();
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"f", "short"}));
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
  // The system's own code and reason come along, without its full stop and line break.
  try {
    FileLength(missing);
  } catch (const FileError& e) {
    EXPECT_NE(e.system_error(), 0);
    ASSERT_FALSE(e.system_reason().empty());
    EXPECT_NE(e.system_reason().back(), '.');
    EXPECT_NE(e.system_reason().back(), '\n');
  }
}

// Also where the new file took a read-only source's attributes before the failure.
TEST_F(FileLayer, InjectedWriteFaultsLeaveTheOldFileAndNoTemporary) {
  struct Case {
    FileOp op;
    int error;
    std::int32_t number;
  };
  const Case cases[] = {
      {FileOp::kCreate, EACCES, 70}, {FileOp::kWrite, ENOSPC, 61}, {FileOp::kFlush, EIO, 57},
      {FileOp::kRename, EROFS, 70},  {FileOp::kRename, EBUSY, 75},
#ifdef EDQUOT
      {FileOp::kWrite, EDQUOT, 61},
#endif
  };
  FileAttributes read_only = PrivateAttributes();
  read_only.mode = 0444;
  auto out = dir / "out";
  WriteBytes(out, {7, 7});
  for (const auto& c : cases) {
    for (const bool keep : {false, true}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(c.op) << ", read-only: " << keep);
      InjectFileFault(c.op, c.error);
      EXPECT_EQ(ErrorOf([&] {
                  if (!keep) {
                    Write(out, {1}, {2}, OnExisting::kReplace);
                    return;
                  }
                  StagedFile file(out, OnExisting::kReplace);
                  file.KeepAttributes(read_only);
                  file.Append(Bytes{1, 2});
                  file.Commit();
                }),
                c.number);
      EXPECT_EQ(ReadBytes(out), (Bytes{7, 7}));
      EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
    }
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

}  // namespace
}  // namespace skarnel::platform
