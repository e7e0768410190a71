// Faults at the file layer during KesmoFile: nothing is lost, no temporary file is left, and
// the status carries the failure's description.
#include <gtest/gtest.h>

#include <cerrno>

#include "component/file_entry.hpp"
#include "file/file_ops.hpp"
#include "file_support.hpp"

namespace skarnel::file {
namespace {

using namespace testing;
using platform::FileOp;

struct Fault {
  FileOp op;
  int error;
  String description;
  int skip = 0;
};

const Fault kWriteFaults[] = {
    // The classification's read of the first bytes comes first.
    {FileOp::kRead, EIO, u"Device I/O error", 1},
    {FileOp::kRead, ENOMEM, u"Out of memory", 1},
    {FileOp::kCreate, EACCES, u"Permission denied"},  // a read-only directory
    {FileOp::kWrite, ENOSPC, u"Disk full"},
    {FileOp::kWrite, EIO, u"Device I/O error"},
    {FileOp::kFlush, EIO, u"Device I/O error"},
    {FileOp::kRename, EXDEV, u"Path/File access error"},
};

class FileFaults : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearFileFaults(); }

  // Runs KesmoFile with Target equal to Source and checks that all files stayed as they were.
  void ExpectNothingLost(const String& source, const Fault& fault, Integer status) {
    auto before = dir.Entries();
    std::vector<Bytes> contents;
    for (auto& name : before) contents.push_back(ReadBytes(dir / name));
    platform::InjectFileFault(fault.op, fault.error, fault.skip);
    detail::ObjectState obj;
    EXPECT_EQ(KesmoFile(obj, source, source, kKey, kPcc), source);
    EXPECT_EQ(obj.KesmoReturnValue, status);
    EXPECT_EQ(obj.KesmoReturnString,
              u"File error: " + fault.description + u" (Error " + (status == 12 ? u"12)" : u"22)"));
    EXPECT_EQ(dir.Entries(), before);
    std::size_t k = 0;
    for (auto& name : before) EXPECT_EQ(ReadBytes(dir / name), contents[k++]) << name;
  }

  ScratchDir dir;
};

TEST_F(FileFaults, EncryptingLeavesSourceAndEarlierOutput) {
  WriteBytes(dir / "src.txt", LetterText(20000));
  WriteBytes(dir / "src.zqk", TextBytes("earlier output"));
  for (const auto& fault : kWriteFaults) {
    SCOPED_TRACE(platform::Utf8FromText(fault.description));
    ExpectNothingLost(dir.Name("src.txt"), fault, 12);
  }
}

TEST_F(FileFaults, DecryptingLeavesSourceAndEarlierOutput) {
  WriteBytes(dir / "x.zqk", Encrypted(LetterText(20000)));
  WriteBytes(dir / "x.txt", TextBytes("earlier output"));
  for (const auto& fault : kWriteFaults) {
    SCOPED_TRACE(platform::Utf8FromText(fault.description));
    ExpectNothingLost(dir.Name("x.zqk"), fault, 22);
  }
}

TEST_F(FileFaults, FailedSourceDeletionKeepsTheCompleteOutput) {
  Bytes content = LetterText(20000);
  WriteBytes(dir / "src.txt", content);
  platform::InjectFileFault(FileOp::kDelete, EBUSY);
  detail::ObjectState obj;
  String source = dir.Name("src.txt");
  EXPECT_EQ(KesmoFile(obj, source, source, kKey, kPcc), source);
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Path/File access error (Error 12)");
  EXPECT_EQ(ReadBytes(dir / "src.txt"), content);

  platform::InjectFileFault(FileOp::kDelete, EPERM);
  source = dir.Name("src.zqk");
  EXPECT_EQ(KesmoFile(obj, source, source, kKey, kPcc), source);
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Permission denied (Error 22)");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"src.txt", "src.zqk"}));
  EXPECT_EQ(ReadBytes(dir / "src.txt"), content);  // written again, complete
}

TEST_F(FileFaults, SystemErrorsOfRealNames) {
  WriteBytes(dir / "src.txt", TextBytes("text"));
  detail::ObjectState obj;
  EXPECT_EQ(KesmoFile(obj, dir.Name("src.txt"), dir.Name("nodir/out"), kKey, kPcc),
            dir.Name("src.txt"));
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Path not found (Error 12)");
  // The output name is an existing directory.
  std::filesystem::create_directory(dir / "out.zqk");
  KesmoFile(obj, dir.Name("src.txt"), dir.Name("out"), kKey, kPcc);
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Path/File access error (Error 12)");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"out.zqk", "src.txt"}));
}

TEST_F(FileFaults, LengthQueryFailureReachesTheCaller) {
  WriteBytes(dir / "src.txt", TextBytes("text"));
  platform::InjectFileFault(FileOp::kLength, EIO, 1);  // FileExist's query succeeds
  detail::ObjectState obj;
  obj.KesmoReturnString = u"stale";
  EXPECT_THROW(KesmoFile(obj, dir.Name("src.txt"), dir.Name("src.txt"), kKey, kPcc), RuntimeError);
  EXPECT_EQ(obj.KesmoReturnString, u"");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"src.txt"});
}

}  // namespace
}  // namespace skarnel::file
