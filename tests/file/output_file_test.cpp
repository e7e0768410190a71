#include "skarnel/output_file.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winerror.h>
#endif

#include <cerrno>
#include <stdexcept>
#include <string>

#include "common/file_attributes.hpp"
#include "file_support.hpp"
#include "platform/file_faults.hpp"

namespace skarnel {
namespace {

using file::testing::Bytes;
using file::testing::ReadBytes;
using file::testing::ScratchDir;
using file::testing::WriteBytes;

// A failure as the system reports it: its code and reason. Windows words its reasons in the
// language it was installed in, so there a reason is only looked for.
struct SystemFailure {
  int code;
  std::string_view reason;
};
#ifdef _WIN32
constexpr SystemFailure kExists{ERROR_FILE_EXISTS, ""};
constexpr SystemFailure kNoPath{ERROR_PATH_NOT_FOUND, ""};
constexpr SystemFailure kFull{ERROR_DISK_FULL, ""};
#else
constexpr SystemFailure kExists{EEXIST, "File exists"};
constexpr SystemFailure kNoPath{ENOENT, "No such file or directory"};
constexpr SystemFailure kFull{ENOSPC, "No space left on device"};
#endif

class OutputFileTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearFileFaults(); }

  // `written` is the failure of run-time error `error` with the system's code and reason.
  static void ExpectFailure(const WriteResult& written, std::int32_t error,
                            std::u16string_view description, const SystemFailure& system) {
    EXPECT_FALSE(written);
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.error, error);
    EXPECT_EQ(written.message, description);
    EXPECT_EQ(written.system_error, system.code);
    if (system.reason.empty()) {
      EXPECT_FALSE(written.hint.empty());
    } else {
      EXPECT_EQ(written.hint, system.reason);
    }
  }

  ScratchDir dir;
};

// The pieces show under no name a walk sees until the commit, which gives the file a new
// file's mode; an existing output is refused at once, or replaced.
TEST_F(OutputFileTest, WritesPiecesUnseenUntilCommittedAndRefusesOrReplaces) {
  const auto out = dir / "out";
  OutputFile output(out, ExistingOutput::kRefuse);
  EXPECT_TRUE(output.opened());
  EXPECT_TRUE(output.Append(Bytes{1, 2}));
  EXPECT_TRUE(output.Append(Bytes{3}));
  EXPECT_TRUE(dir.Shown().empty());
  EXPECT_TRUE(output.Commit());
  EXPECT_EQ(ReadBytes(out), (Bytes{1, 2, 3}));
  EXPECT_EQ(std::filesystem::status(out).permissions(), skarnel::testing::NewFilePermissions());
  EXPECT_THROW(output.Commit(), std::logic_error);

  OutputFile again(out, ExistingOutput::kRefuse);
  ExpectFailure(again.opened(), error_number::kFileAlreadyExists, u"File already exists", kExists);
  ExpectFailure(again.Append(Bytes{1}), error_number::kFileAlreadyExists, u"File already exists",
                kExists);
  EXPECT_EQ(again.Commit().error, error_number::kFileAlreadyExists);

  EXPECT_TRUE(WriteOutputFile(out, Bytes{9}, ExistingOutput::kReplace));
  EXPECT_EQ(ReadBytes(out), Bytes{9});
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
}

// An output that appears while the file is written is kept, and the new file goes.
TEST_F(OutputFileTest, AnOutputThatAppearsMeanwhileIsNeverReplaced) {
  OutputFile output(dir / "out", ExistingOutput::kRefuse);
  EXPECT_TRUE(output.Append(Bytes{1}));
  WriteBytes(dir / "out", {7});
  EXPECT_EQ(output.Commit().error, error_number::kFileAlreadyExists);
  EXPECT_EQ(ReadBytes(dir / "out"), Bytes{7});
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"out"});
}

// Failures carry their kind and the system's reason, and leave nothing behind; a failed
// output cannot be used further, and one dropped uncommitted leaves nothing either.
TEST_F(OutputFileTest, FailuresCarryTheSystemsReasonAndLeaveNothing) {
  ExpectFailure(WriteOutputFile(dir / "nodir" / "out", Bytes{1}, ExistingOutput::kRefuse),
                error_number::kPathNotFound, u"Path not found", kNoPath);

  for (const auto existing : {ExistingOutput::kRefuse, ExistingOutput::kReplace}) {
    OutputFile output(dir / "out", existing);
    platform::InjectFileFault(platform::FileOp::kWrite, ENOSPC);
    // A small output is written at once at the commit: the failure comes from one or the other.
    WriteResult full = output.Append(Bytes{1, 2, 3});
    if (full) full = output.Commit();
    ExpectFailure(full, error_number::kDiskFull, u"Disk full", kFull);
    EXPECT_THROW(output.Append(Bytes{4}), std::logic_error);
    EXPECT_THROW(output.Commit(), std::logic_error);
  }
  {
#ifndef _WIN32
    platform::InjectFileFault(platform::FileOp::kCreate, EOPNOTSUPP);  // a named file instead
#endif
    OutputFile dropped(dir / "out", ExistingOutput::kReplace);
    EXPECT_TRUE(dropped.Append(Bytes{1}));
  }
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace skarnel
