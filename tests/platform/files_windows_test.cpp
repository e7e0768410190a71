// The file layer's cases of Windows alone: hidden staged outputs that nobody else opens, and
// the read-only mark and times that stand for a source's mode there.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "common/file_attributes.hpp"
#include "file_layer.hpp"

namespace skarnel::platform {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Until its commit the output is a hidden file named as staged that no other process can
// open; then only the output shows, and a dropped one leaves nothing.
TEST_F(FileLayer, StagedOutputsAreHiddenAndUnsharedUntilCommitted) {
  for (const auto existing : {OnExisting::kFail, OnExisting::kReplace}) {
    fs::remove(dir / "out.bin");
    StagedFile file(dir / "out.bin", existing);
    file.Append(Bytes(100000, 7));  // beyond what is held back
    const std::set<std::string> staged = dir.Entries();
    ASSERT_EQ(staged.size(), 1u);
    const fs::path temporary = dir / *staged.begin();
    EXPECT_TRUE(IsStagingName(temporary));
    EXPECT_TRUE(GetFileAttributesW(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "nobody else reads a staged output";
    const FileIdentity identity = file.Commit();
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"out.bin"});
    EXPECT_EQ(ReadBytes(dir / "out.bin"), Bytes(100000, 7));
    EXPECT_FALSE(GetFileAttributesW((dir / "out.bin").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(IsFile(dir / "out.bin", identity));
  }
  { StagedFile dropped(dir / "dropped.bin", OnExisting::kReplace); }
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out.bin"}) << "a dropped output leaves nothing";
  EXPECT_FALSE(IsStagingName("report.tmp"));
  EXPECT_FALSE(IsStagingName(".skarnel-key"));
}

// Where the file system renames no file through its handle, the output is closed and moved
// by name, through to the disk, and refuses or replaces an existing file as the rename would.
TEST_F(FileLayer, OutputsMoveByNameWhereTheirHandleCannotRename) {
  const fs::path out = dir / "out";
  WriteBytes(out, {7});
  InjectFileFault(FileOp::kRename, EOPNOTSUPP);
  EXPECT_EQ(ErrorOf([&] { Write(out, {1}, {}, OnExisting::kFail); }),
            error_number::kFileAlreadyExists);
  EXPECT_EQ(ReadBytes(out), Bytes{7});
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
  for (const auto existing : {OnExisting::kReplace, OnExisting::kFail}) {
    const fs::path name = existing == OnExisting::kReplace ? out : dir / "new";
    InjectFileFault(FileOp::kRename, EOPNOTSUPP);
    const FileIdentity identity = Write(name, {1}, {2}, existing);
    EXPECT_EQ(ReadBytes(name), (Bytes{1, 2}));
    EXPECT_TRUE(IsFile(name, identity));
    EXPECT_FALSE(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  }
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"new", "out"}));
}

// A read-only source reads as mode 0444, a writable one as 0666; an output takes the mark
// and the modification time (to its 100 ns) of its source, and is never hidden.
TEST_F(FileLayer, OutputsTakeTheReadOnlyMarkAndTimeOfTheirSource) {
  constexpr std::int64_t kWhen = 1'234'567'890'123'456'700;
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only);
    const fs::path source = dir / (read_only ? "read-only" : "writable");
    WriteBytes(source, {1});
    skarnel::testing::SetModifiedTime(source, kWhen);
    if (read_only) fs::permissions(source, fs::perms::owner_write, fs::perm_options::remove);
    const ReadableFile file(source);
    EXPECT_EQ(file.attributes().mode, read_only ? 0444u : 0666u);
    for (const auto existing : {OnExisting::kFail, OnExisting::kReplace}) {
      const fs::path out = dir / "out";
      if (existing == OnExisting::kFail && fs::exists(out)) {
        fs::permissions(out, fs::perms::owner_write, fs::perm_options::add);
        fs::remove(out);
      }
      StagedFile staged(out, existing);
      staged.Append(Bytes{2});
      staged.KeepAttributes(file.attributes());
      staged.Commit();
      const DWORD attributes = GetFileAttributesW(out.c_str());
      EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, read_only);
      EXPECT_FALSE(attributes & FILE_ATTRIBUTE_HIDDEN);
      EXPECT_EQ(skarnel::testing::ModifiedTime(out), kWhen);
      EXPECT_EQ(ReadBytes(out), Bytes{2});
    }
  }
}

}  // namespace
}  // namespace skarnel::platform
