#include "skarnel/output_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>

#include "file_support.hpp"

namespace skarnel {
namespace {

using file::testing::Bytes;
using file::testing::ReadBytes;
using file::testing::ScratchDir;
using file::testing::WriteBytes;

class OutputFileTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearFileFaults(); }

  // The FileError `f` raises; fails the test when it raises none.
  static FileError ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const FileError& e) {
      return e;
    }
    ADD_FAILURE() << "no FileError";
    return FileError(0, u"", u"", 0);
  }

  ScratchDir dir;
};

// The pieces show under no name until the commit, which gives the file a new file's mode;
// an existing output is refused at once, or replaced.
TEST_F(OutputFileTest, WritesPiecesUnseenUntilCommittedAndRefusesOrReplaces) {
  const auto out = dir / "out";
  OutputFile output(out, ExistingOutput::kRefuse);
  output.Append(Bytes{1, 2});
  output.Append(Bytes{3});
  EXPECT_TRUE(dir.Entries().empty());
  output.Commit();
  EXPECT_EQ(ReadBytes(out), (Bytes{1, 2, 3}));
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0666 & ~mask));
  EXPECT_THROW(output.Commit(), std::logic_error);

  const FileError refused = ErrorOf([&] { OutputFile again(out, ExistingOutput::kRefuse); });
  EXPECT_EQ(refused.number(), error_number::kFileAlreadyExists);
  EXPECT_EQ(refused.description(), u"File already exists");
  EXPECT_EQ(refused.system_error(), EEXIST);

  WriteOutputFile(out, Bytes{9}, ExistingOutput::kReplace);
  EXPECT_EQ(ReadBytes(out), Bytes{9});
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
}

// An output that appears while the file is written is kept, and the new file goes.
TEST_F(OutputFileTest, AnOutputThatAppearsMeanwhileIsNeverReplaced) {
  OutputFile output(dir / "out", ExistingOutput::kRefuse);
  output.Append(Bytes{1});
  WriteBytes(dir / "out", {7});
  EXPECT_EQ(ErrorOf([&] { output.Commit(); }).number(), error_number::kFileAlreadyExists);
  EXPECT_EQ(ReadBytes(dir / "out"), Bytes{7});
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
}

// Failures carry their kind and the system's reason, and leave nothing behind; a failed
// output cannot be used further, and one dropped uncommitted leaves nothing either.
TEST_F(OutputFileTest, FailuresCarryTheSystemsReasonAndLeaveNothing) {
  const FileError missing =
      ErrorOf([&] { WriteOutputFile(dir / "nodir" / "out", Bytes{1}, ExistingOutput::kRefuse); });
  EXPECT_EQ(missing.number(), error_number::kPathNotFound);
  EXPECT_EQ(missing.system_reason(), "No such file or directory");

  for (const auto existing : {ExistingOutput::kRefuse, ExistingOutput::kReplace}) {
    OutputFile output(dir / "out", existing);
    platform::InjectFileFault(platform::FileOp::kWrite, ENOSPC);
    // A small output is written at once at the commit: the failure comes from one or the other.
    const FileError full = ErrorOf([&] {
      output.Append(Bytes{1, 2, 3});
      output.Commit();
    });
    EXPECT_EQ(full.number(), error_number::kDiskFull);
    EXPECT_EQ(full.description(), u"Disk full");
    EXPECT_EQ(full.system_reason(), "No space left on device");
    EXPECT_THROW(output.Append(Bytes{4}), std::logic_error);
    EXPECT_THROW(output.Commit(), std::logic_error);
  }
  {
    platform::InjectFileFault(platform::FileOp::kCreate, EOPNOTSUPP);  // a named file instead
    OutputFile dropped(dir / "out", ExistingOutput::kReplace);
    dropped.Append(Bytes{1});
  }
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace skarnel
