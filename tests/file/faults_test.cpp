// Faults at the file layer during KesmoFile, and sources that other processes change while
// they are read: nothing is lost, no temporary file is left, and the status carries the
// failure's description.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>

#include "common/file_attributes.hpp"
#include "common/rarest_value.hpp"
#include "component/file_entry.hpp"
#include "file/chunks.hpp"
#include "file/file_ops.hpp"
#include "file_support.hpp"
#include "platform/file_faults.hpp"

namespace skarnel::file {
namespace {

using namespace testing;
using platform::FileOp;
using skarnel::testing::PastItsChangeTime;

// One failure to inject: the operation that fails, the errno value it fails with and the
// description the status must then show. `skip` is the number of operations of that kind that
// succeed first.
struct Fault {
  FileOp op;
  int error;
  String description;
  int skip = 0;
};

// Both directions run through the same table, so each row has to fail before the output is in
// place and the source is deleted.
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
  // Injected faults are held outside the fixture, so one that a test didn't use up would otherwise
  // strike in the next test.
  void TearDown() override { platform::ClearFileFaults(); }

  // Runs KesmoFile with Target equal to Source and checks that all files stayed as they were.
  void ExpectNothingLost(const String& source, const Fault& fault, Integer status) {
    auto before = dir.Entries();
    std::vector<Bytes> contents;
    for (auto& name : before) contents.push_back(ReadBytes(dir / name));
    platform::InjectFileFault(fault.op, fault.error, fault.skip);
    detail::ObjectState obj;
    EXPECT_EQ(component::KesmoFile(obj, source, source, kKey, kPcc), source);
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
  EXPECT_EQ(component::KesmoFile(obj, source, source, kKey, kPcc), source);
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Path/File access error (Error 12)");
  EXPECT_EQ(ReadBytes(dir / "src.txt"), content);

  platform::InjectFileFault(FileOp::kDelete, EPERM);
  source = dir.Name("src.zqk");
  EXPECT_EQ(component::KesmoFile(obj, source, source, kKey, kPcc), source);
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Permission denied (Error 22)");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"src.txt", "src.zqk"}));
  EXPECT_EQ(ReadBytes(dir / "src.txt"), content);  // written again, complete
}

TEST_F(FileFaults, SystemErrorsOfRealNames) {
  WriteBytes(dir / "src.txt", TextBytes("text"));
  detail::ObjectState obj;
  EXPECT_EQ(component::KesmoFile(obj, dir.Name("src.txt"), dir.Name("nodir/out"), kKey, kPcc),
            dir.Name("src.txt"));
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Path not found (Error 12)");
  // The output name is an existing directory.
  std::filesystem::create_directory(dir / "out.zqk");
  component::KesmoFile(obj, dir.Name("src.txt"), dir.Name("out"), kKey, kPcc);
  EXPECT_EQ(obj.KesmoReturnString, u"File error: Path/File access error (Error 12)");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"out.zqk", "src.txt"}));
}

// Another process's writes to a file while it is encrypted, in place.
void Overwrite(const fs::path& name, std::size_t at, const Bytes& bytes) {
  std::fstream file(name, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(at));
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t n) {
  return Bytes(bytes.begin() + at, bytes.begin() + at + n);
}

// A file rewritten in place between the counting and the coding pass of its encryption, or
// during the coding pass once its first chunk was read again: whatever the change, the run
// ends with 12 and writes nothing, and the source stays as the other process left it. A
// text of 1.5 MiB codes into less than a chunk (where the coder once wrote past its
// buffer); random bytes take the stored form.
TEST_F(FileFaults, ASourceChangedBetweenItsReadsWritesNothing) {
  constexpr std::size_t kRegion = 4096;
  using Change = std::function<void(const fs::path&, const Bytes&)>;
  struct Case {
    const char* name;
    Change change;
  };
  const Case changes[] = {
      {"two regions swapped",
       [](const fs::path& name, const Bytes& old) {
         Overwrite(name, 0, Slice(old, old.size() - kRegion, kRegion));
         Overwrite(name, old.size() - kRegion, Slice(old, 0, kRegion));
       }},
      {"new bytes at the start",
       [](const fs::path& name, const Bytes&) { Overwrite(name, 0, RandomBytes(kRegion, 5)); }},
      {"the rarest byte over the second half",
       [](const fs::path& name, const Bytes& old) {
         Overwrite(name, old.size() / 2, Bytes(old.size() - old.size() / 2, RarestValue(old)));
       }},
      {"longer",
       [](const fs::path& name, const Bytes&) {
         std::ofstream(name, std::ios::binary | std::ios::app) << "appended";
       }},
      {"shorter",
       [](const fs::path& name, const Bytes& old) { fs::resize_file(name, old.size() - kRegion); }},
  };
  const Bytes contents[] = {LetterText(std::size_t{3} << 19), RandomBytes(std::size_t{5} << 19)};
  const fs::path source = dir / "src.txt";
  for (const Bytes& content : contents) {
    const int chunks = static_cast<int>((content.size() + kChunk - 1) / kChunk);
    // Reads: the classification's, then each chunk in each pass.
    for (int skip : {1 + chunks, 1 + chunks + 1}) {
      for (const Case& c : changes) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << ", " << content.size() << " bytes, read " << skip);
        WriteBytes(source, content);
        Bytes changed;
        platform::InjectFileAction(
            FileOp::kRead,
            [&] {
              PastItsChangeTime(source);
              c.change(source, content);
              changed = ReadBytes(source);
            },
            skip);
        detail::ObjectState obj;
        EXPECT_EQ(component::KesmoFile(obj, dir.Name("src.txt"), dir.Name("src.txt"), kKey, kPcc),
                  dir.Name("src.txt"));
        EXPECT_EQ(obj.KesmoReturnString,
                  u"File error: the file changed while it was being read; nothing written "
                  u"(Error 12)");
        EXPECT_EQ(dir.Entries(), std::set<std::string>{"src.txt"});
        EXPECT_FALSE(changed.empty());
        EXPECT_TRUE(ReadBytes(source) == changed);
        platform::ClearFileFaults();
      }
    }
  }
}

// Bytes that read otherwise from their `change_at`th read on (counted from 0), with no
// change time to tell: only what the reads give shows the change.
class ChangingSource final : public engine::ByteSource {
 public:
  ChangingSource(const Bytes& before, const Bytes& after, int change_at)
      : before_(before), after_(after), change_at_(change_at) {}
  std::int64_t Length() const override { return static_cast<std::int64_t>(before_.size()); }
  void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    const Bytes& bytes = reads_++ < change_at_ ? before_ : after_;
    std::copy_n(bytes.begin() + offset, out.size(), out.begin());
  }

 private:
  const Bytes& before_;
  const Bytes& after_;
  const int change_at_;
  std::atomic<int> reads_ = 0;  // by the caller and by the read-ahead, in turn
};

// Two regions swapped keep every count, so the codes fit: the chunks' digests must see it.
TEST(SourceDigests, ASwapThatKeepsEveryCountIsSeen) {
  const Bytes content = LetterText(std::size_t{3} << 20);
  Bytes swapped = content;
  std::swap_ranges(swapped.begin(), swapped.begin() + 4096, swapped.end() - 4096);
  // Three chunks a pass: the change comes with the coding pass's first, second or last read.
  for (int change_at : {3, 4, 5}) {
    SCOPED_TRACE(change_at);
    ChangingSource source(content, swapped, change_at);
    detail::ObjectState obj;
    auto run = obj.context();
    std::int32_t error = 0;
    try {
      SealContent(run, source, u"txt", kKey, kPcc, [](std::span<const std::uint8_t>) {});
    } catch (const RuntimeError& e) {
      error = e.number();
    }
    EXPECT_EQ(error, error_number::kSourceChanged);
  }
}

TEST_F(FileFaults, LengthQueryFailureReachesTheCaller) {
  WriteBytes(dir / "src.txt", TextBytes("text"));
  platform::InjectFileFault(FileOp::kLength, EIO, 1);  // FileExist's query succeeds
  detail::ObjectState obj;
  obj.KesmoReturnString = u"stale";
  EXPECT_THROW(component::KesmoFile(obj, dir.Name("src.txt"), dir.Name("src.txt"), kKey, kPcc),
               RuntimeError);
  EXPECT_EQ(obj.KesmoReturnString, u"");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"src.txt"});
}

}  // namespace
}  // namespace skarnel::file
