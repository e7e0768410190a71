// The Windows platform layer: staged outputs, failures and their kinds, file identity, the
// system's reasons, random source and secret pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/file_faults.hpp"
#include "platform/files.hpp"
#include "platform/random.hpp"
#include "platform/secret_memory.hpp"
#include "skarnel/file_identity.hpp"

namespace skarnel::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line breaks and 0x1A bytes as they are. A file that can't be opened reads as
// an empty vector, not as an error.
Bytes ReadAll(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The unnamed stream closes at the end of the statement, so the bytes
// are written out and the handle is gone before the caller goes on.
void WriteAll(const fs::path& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The number of the error `f` raises, 0 when it raises none.
template <class F>
std::int32_t ErrorOf(F&& f) {
  // Other exception types pass through and fail the test, so 0 means that `f` came to its end.
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Gives a test its own folder under the system's temporary one, so that Entries can be compared
// with exactly what the test made.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart, and the tick count helps to separate the tests
    // of one process.
    dir_ = fs::temp_directory_path() / (L"skarnel-test-" + std::to_wstring(GetCurrentProcessId()) +
                                        L"-" + std::to_wstring(GetTickCount64()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Injected faults are state outside the fixture, so one that a failed test left armed must not
    // reach the next test.
    ClearFileFaults();
    // With an error code, remove_all reports a failed removal here instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A set, since a directory is listed in no promised order. Hidden files are listed too, which is
  // how a staged output shows up.
  std::set<std::wstring> Entries() const {
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }
  fs::path dir_;
};

// Until its commit the output is a hidden file named as staged; then only the output shows.
TEST_F(WindowsFiles, StagedOutputsShowOnlyWhenComplete) {
  for (const auto existing : {OnExisting::kFail, OnExisting::kReplace}) {
    // The second round would otherwise find the output of the first and see two entries while
    // staging.
    fs::remove(dir_ / L"out.bin");
    StagedFile file(dir_ / L"out.bin", existing);
    file.Append(Bytes(100000, 7));  // beyond what is held back
    const std::set<std::wstring> staged = Entries();
    // ASSERT rather than EXPECT, as the next line dereferences the first entry.
    ASSERT_EQ(staged.size(), 1u);
    const fs::path temporary = dir_ / *staged.begin();
    EXPECT_TRUE(IsStagingName(temporary));
    EXPECT_TRUE(GetFileAttributesW(temporary.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(CreateFileW(temporary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << "nobody else reads a staged output";
    // The identity is taken at the commit and must still fit the file found under its final name
    // below.
    const FileIdentity identity = file.Commit();
    EXPECT_EQ(Entries(), std::set<std::wstring>{L"out.bin"});
    EXPECT_EQ(ReadAll(dir_ / L"out.bin"), Bytes(100000, 7));
    // For a missing file the call returns INVALID_FILE_ATTRIBUTES, which has all bits set, so this
    // check fails then too.
    EXPECT_FALSE(GetFileAttributesW((dir_ / L"out.bin").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(IsFile(dir_ / L"out.bin", identity));
  }
  { StagedFile dropped(dir_ / L"dropped.bin", OnExisting::kReplace); }
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"out.bin"}) << "a dropped output leaves nothing";
}

TEST_F(WindowsFiles, ReplacesOrRefusesAnExistingOutput) {
  // Letters beyond ASCII and the euro sign check that such names survive the way to the system.
  const fs::path out = dir_ / L"Grüße €.txt";
  WriteAll(out, {1, 2, 3});
  const Bytes fresh = {4, 5};
  // The span only views `fresh`, which has to live as long as `pieces` is used.
  std::span<const std::uint8_t> pieces[] = {fresh};
  EXPECT_EQ(ErrorOf([&] { WriteFile(out, pieces, OnExisting::kFail); }),
            error_number::kFileAlreadyExists);
  EXPECT_EQ(ReadAll(out), (Bytes{1, 2, 3}));
  WriteFile(out, pieces, OnExisting::kReplace);
  EXPECT_EQ(ReadAll(out), fresh);
  // Neither the refusal nor the replacement has left a staged file beside the output.
  EXPECT_EQ(Entries().size(), 1u);
  {
    // A file still open for reading (the source of an output in its place) is replaced too,
    // and its reader goes on reading the old bytes.
    const ReadableFile reading(out);
    const Bytes newer = {6, 7, 8, 9};
    std::span<const std::uint8_t> again[] = {newer};
    WriteFile(out, again, OnExisting::kReplace);
    EXPECT_EQ(ReadAll(out), newer);
    std::uint8_t old[2] = {};
    // By name the file now has the four new bytes; the reader opened earlier still gets the two
    // old ones, 4 and 5.
    EXPECT_EQ(reading.ReadAt(0, old, 2), 2u);
    EXPECT_EQ(Bytes(old, old + 2), fresh);
  }
  EXPECT_EQ(Entries().size(), 1u) << "the replaced file is gone once its reader is";
  // A folder is never replaced.
  fs::create_directory(dir_ / L"folder");
  EXPECT_EQ(ErrorOf([&] { WriteFile(dir_ / L"folder", pieces, OnExisting::kReplace); }),
            error_number::kPermissionDenied);
  EXPECT_TRUE(fs::is_directory(dir_ / L"folder"));
  // The two entries are the text file and the folder, so the failed replacement left no staged
  // file.
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(WindowsFiles, FailuresCarryTheirKind) {
  EXPECT_EQ(ErrorOf([&] { FileLength(dir_ / L"missing"); }), error_number::kFileNotFound);
  // Here the parent folder is missing too, which is a different kind from a missing file in an
  // existing folder.
  EXPECT_EQ(ErrorOf([&] { ReadableFile(dir_ / L"no" / L"missing"); }), error_number::kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { FileLength(dir_); }), error_number::kPathFileAccess);
  EXPECT_EQ(ErrorOf([&] { ReadableFile{dir_}; }), error_number::kPathFileAccess);
  // The explicit length 3 keeps the null character inside the string; without it the text would
  // end after `a`.
  EXPECT_EQ(ErrorOf([] { NativeName(std::u16string(u"a\0b", 3)); }), error_number::kBadFileName);
  try {
    // The same failure again, now caught as FileError to see the system's own code and reason.
    // That it throws at all is checked by the first line of this test.
    FileLength(dir_ / L"missing");
  } catch (const FileError& e) {
    EXPECT_EQ(e.system_error(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(e.system_reason().empty());
    EXPECT_NE(e.system_reason().back(), '.') << "the system's full stop and line break go";
  }
}

// An injected fault fails the step as the system would, and leaves the old file and no
// staged one.
TEST_F(WindowsFiles, InjectedFaultsLeaveTheOldFileAndNoStagedOne) {
  const fs::path out = dir_ / L"out.bin";
  const Bytes fresh = {9, 9};
  const struct {
    FileOp op;
    int error;
    std::int32_t number;
  } cases[] = {
      {FileOp::kWrite, ENOSPC, error_number::kDiskFull},
      {FileOp::kFlush, EIO, error_number::kDeviceIo},
      {FileOp::kRename, EACCES, error_number::kPermissionDenied},
      {FileOp::kCreate, ENOENT, error_number::kFileNotFound},
  };
  // A read-only file can't simply be deleted on Windows, so the rounds with these attributes check
  // that a failed output is still cleaned up.
  FileAttributes read_only = PrivateAttributes();
  read_only.mode = 0444;
  for (const auto& c : cases) {
    for (const bool keep : {false, true}) {
      WriteAll(out, {1});
      // Armed before the staged file is made, since the kCreate case has to fail while it is being
      // created.
      InjectFileFault(c.op, c.error);
      // The staged file lives inside the lambda, so its destructor has run before the folder is
      // looked at.
      EXPECT_EQ(ErrorOf([&] {
                  StagedFile file(out, OnExisting::kReplace);
                  if (keep) file.KeepAttributes(read_only);
                  file.Append(fresh);
                  file.Commit();
                }),
                c.number);
      EXPECT_EQ(ReadAll(out), Bytes{1});
      EXPECT_EQ(Entries(), std::set<std::wstring>{L"out.bin"})
          << "with a read-only source: " << keep;
    }
  }
}

TEST_F(WindowsFiles, ReadsByPositionAndTellsAChange) {
  const fs::path name = dir_ / L"data.bin";
  Bytes data(70000);
  // Neighbouring bytes differ, so a read from a wrong offset shows: byte 65533 is 235, byte 65534
  // is 242.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  WriteAll(name, data);
  ReadableFile file(name);
  EXPECT_EQ(file.length(), 70000);
  std::uint8_t part[10];
  // Bytes 65530 to 65539, a range across the 65536 boundary.
  EXPECT_EQ(file.ReadAt(65530, part, 10), 10u);
  EXPECT_EQ(part[3], data[65533]);
  // Only 5 bytes are left before the end at 70000; a read past it comes back short and doesn't
  // fail.
  EXPECT_EQ(file.ReadAt(69995, part, 10), 5u);
  EXPECT_EQ(ReadFirstBytes(name, 4), Bytes(data.begin(), data.begin() + 4));
  EXPECT_TRUE(file.Unchanged());
  // The length stays 70000, so the change can't be told by length alone.
  WriteAll(name, Bytes(70000, 1));
  EXPECT_FALSE(file.Unchanged());
}

TEST_F(WindowsFiles, IdentityFollowsTheFile) {
  const fs::path name = dir_ / L"a.txt";
  WriteAll(name, {1, 2});
  const auto identity = IdentityOf(name);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->size, 2);
  EXPECT_TRUE(StillTheFile(name, *identity));
  // The folder does have an identity, or the dereference would be invalid; it is refused for its
  // type.
  EXPECT_FALSE(StillTheFile(dir_, *IdentityOf(dir_))) << "a directory is no regular file";
  fs::rename(name, dir_ / L"b.txt");
  // Same name, size and content as before, so none of these is enough to pass for the old file.
  WriteAll(name, {1, 2});
  EXPECT_FALSE(StillTheFile(name, *identity)) << "another file under the same name";
  EXPECT_EQ(IdentityOf(dir_ / L"missing"), std::nullopt);
}

TEST(WindowsPlatform, RandomSourceAndSecretPages) {
  std::uint8_t a[64] = {}, b[64] = {};
  EXPECT_EQ(SystemRandom(a, sizeof a), sizeof a);
  EXPECT_EQ(SystemRandom(b, sizeof b), sizeof b);
  // Two honest draws of 64 bytes are equal with a chance of 1 in 2^512, so equality means a broken
  // source.
  EXPECT_NE(std::vector<std::uint8_t>(a, a + 64), std::vector<std::uint8_t>(b, b + 64));
  // One byte, 4096 bytes, and a size that is no multiple of 4096 (24 times 4096 leaves 1696).
  for (std::size_t size : {1u, 4096u, 100000u}) {
    auto* block = static_cast<std::uint8_t*>(AllocateSecret(size));
    // Reading the last byte checks that the block is usable to its end and starts zeroed.
    EXPECT_EQ(block[size - 1], 0);
    // Leaves a mark that the reuse check below would find if a released block came back unwiped.
    block[0] = 0xFF;
    ReleaseSecret(block, size);
  }
  auto* reused = static_cast<std::uint8_t*>(AllocateSecret(1));
  EXPECT_EQ(reused[0], 0) << "a reused page comes wiped";
  ReleaseSecret(reused, 1);
}

}  // namespace
}  // namespace skarnel::platform
