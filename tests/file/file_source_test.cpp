#include "file/file_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_support.hpp"
#include "platform/file_faults.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

// A short file is read whole at its first read: its parts come from that copy in any order,
// a file that shrank before it fails a read past its new end, and a failed first read is
// tried again by the next.
TEST(FileSourceTest, AShortFileIsReadOnceAndItsPartsComeFromThatRead) {
  ScratchDir dir;
  const Bytes content = RandomBytes(20000);
  WriteBytes(dir / "f", content);
  FileSource source(FileInput(dir / "f"));
  std::filesystem::resize_file(dir / "f", 100);  // the copy was not read yet
  Bytes part(50);
  source.ReadAt(20, part);
  EXPECT_EQ(part, Bytes(content.begin() + 20, content.begin() + 70));
  EXPECT_THROW(source.ReadAt(19990, part), RuntimeError);

  WriteBytes(dir / "f", content);
  FileSource again(FileInput(dir / "f"));
  platform::InjectFileFault(platform::FileOp::kRead, EIO);
  EXPECT_THROW(again.ReadAt(0, part), RuntimeError);
  again.ReadAt(19950, part);
  EXPECT_EQ(part, Bytes(content.begin() + 19950, content.end()));
  std::filesystem::resize_file(dir / "f", 0);
  again.ReadAt(0, part);
  EXPECT_EQ(part, Bytes(content.begin(), content.begin() + 50));
  platform::ClearFileFaults();
}

}  // namespace
}  // namespace skarnel::file
