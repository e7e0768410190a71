// The file engine writes and decodes while its cipher runs. What a host meets must stay that
// of running the stages one after another: the same yields, reports and cursor changes in the
// same order, the same status and ErrorDetail, the same files, and nothing at all on disk
// after an abort, a refusal, a status 5 or a failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "component/file_entry.hpp"
#include "compress/he3.hpp"
#include "file/file_ops.hpp"
#include "file_support.hpp"
#include "platform/file_faults.hpp"

namespace skarnel::file {
namespace {

using namespace testing;
using platform::FileOp;
using Events = std::vector<std::string>;

// Every hook call in order: "y" a yield, "p<n>" a report, "busy" and "restore" the cursor.
struct EventHost {
  detail::ObjectState obj;
  Events events;
  int yields = 0;
  int abort_at_yield = 0;

  EventHost() {
    obj.hooks.show_busy_cursor = [this] { events.push_back("busy"); };
    obj.hooks.restore_cursor = [this] { events.push_back("restore"); };
    obj.hooks.yield = [this] {
      events.push_back("y");
      if (++yields == abort_at_yield) obj.AbortKesmoRun = kTrue;
    };
    obj.hooks.progress = [this](Single p) {
      events.push_back("p" + std::to_string(static_cast<int>(p)));
    };
  }
};

struct Reference {
  Integer status = 0;
  String detail;
  int cipher_yields = 0;
};

// Decryption of a well-formed file one stage after the other: the cipher over the whole
// block with its polls, the trailer check, then the decompressor on the whole block.
Reference DecryptSequentially(EventHost& host, const Bytes& file) {
  Reference r;
  auto& obj = host.obj;
  auto poll = obj.poll();
  cipher::SetKey(obj.cipher, kKey, kPcc);
  std::size_t salt_length = cipher::DecryptByte(obj.cipher, file[29]);
  std::uint8_t s1 = 0, s2 = 0;
  for (std::size_t h = 2; h <= salt_length; ++h) {
    std::uint8_t plain = cipher::DecryptByte(obj.cipher, file[28 + h]);
    if (h == salt_length - 1) s1 = plain;
    if (h == salt_length) s2 = plain;
  }
  std::size_t at = 29 + salt_length;
  while (cipher::DecryptByte(obj.cipher, file[at++]) != 0) {
  }
  const auto last = static_cast<Long>(file.size() - at - 3);
  Bytes block(static_cast<std::size_t>(last) + 1);
  obj.LastProgress = 0;
  for (Long i = 0; i <= last; ++i) {
    block[i] = cipher::DecryptByte(obj.cipher, file[at + i]);
    if (i % 5000 == 0 && poll.Step(static_cast<double>(i) / last * 50)) return {21, u"", 0};
  }
  r.cipher_yields = host.yields;
  if (cipher::DecryptByte(obj.cipher, file[file.size() - 2]) != s1 ||
      cipher::DecryptByte(obj.cipher, file[file.size() - 1]) != s2) {
    r.status = 23;
    return r;
  }
  try {
    compress::HuffmanDecode(block, last + 1, poll, r.status);
  } catch (const RuntimeError& e) {
    r.status = 22;
    r.detail = e.description();
  }
  if (poll.Aborted()) r.status = 21;
  return r;
}

// A coded block whose data section steps into a missing child after more than 1 MiB: codes
// 0 for 'a' and 10 for 'b', none for 11.
Bytes BlockFailingLate() {
  Bytes block = {0x48, 0x45, 0x33, 0x0D, 0, 0, 0, 0, 1, 2, 0, 'a', 1, 'b', 2, 0x02};
  block.insert(block.end(), std::size_t{1300000}, 0x00);
  block.push_back(0xFF);
  block.insert(block.end(), 100, 0x00);
  return block;
}

Bytes WithTrailer(Bytes block, bool right) {
  Bytes plain = PlainStream(40, TextBytes("txt"), block);
  if (!right) plain.back() ^= 1;
  return SealStream(plain);
}

class Pipeline : public ::testing::Test {
 protected:
  void TearDown() override { platform::ClearFileFaults(); }

  // Decrypts `file` through DecryptFileTo and DecryptContent and checks both against the
  // sequential run.
  void ExpectSequential(const Bytes& file, int abort_at_yield, Integer status,
                        std::optional<Bytes> content = std::nullopt) {
    EventHost reference_host;
    reference_host.abort_at_yield = abort_at_yield;
    Reference reference = DecryptSequentially(reference_host, file);
    ASSERT_EQ(reference.status, status);

    std::filesystem::remove(dir / "out");
    WriteBytes(dir / "in.zqk", file);
    EventHost host;
    host.abort_at_yield = abort_at_yield;
    std::filesystem::path written;
    EXPECT_EQ(component::DecryptFileTo(
                  host.obj, dir / "in.zqk", [&](const String&) { return dir / "out"; }, kKey, kPcc,
                  ExistingOutput::kReplace, &written),
              status);
    EXPECT_EQ(host.obj.ErrorDetail, reference.detail);
    Events expected = {"busy", "restore"};
    expected.insert(expected.end(), reference_host.events.begin(), reference_host.events.end());
    if (status == 0) expected.insert(expected.end(), {"busy", "restore"});
    expected.insert(expected.end(), {"p0", "restore"});
    EXPECT_EQ(host.events, expected);
    if (status == 0) {
      EXPECT_EQ(dir.Entries(), (std::set<std::string>{"in.zqk", "out"}));
      EXPECT_EQ(written, dir / "out");
      if (content) {
        EXPECT_EQ(ReadBytes(dir / "out"), *content);
      }
    } else {
      EXPECT_EQ(dir.Entries(), std::set<std::string>{"in.zqk"});
      EXPECT_TRUE(written.empty());
    }

    EventHost buffer_host;
    buffer_host.abort_at_yield = abort_at_yield;
    Bytes data = file;
    String extension;
    EXPECT_EQ(component::DecryptContent(buffer_host.obj, data, extension, kKey, kPcc), status);
    EXPECT_EQ(buffer_host.obj.ErrorDetail, reference.detail);
    if (status == 0 && content) {
      EXPECT_EQ(data, *content);
    } else if (status != 0) {
      EXPECT_EQ(data, file);
    }
  }

  ScratchDir dir;
};

TEST_F(Pipeline, DecryptionMeetsTheHostAsTheSequentialRun) {
  const Bytes text = LetterText(std::size_t{5} << 20);
  const Bytes text_file = Encrypted(text);
  EventHost probe;
  const Reference whole = DecryptSequentially(probe, text_file);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.cipher_yields, 2 * (1 << 20) / 5000);  // several stretches
  ASSERT_GT(probe.yields, whole.cipher_yields + 200);    // many decoder polls

  SCOPED_TRACE("coded");
  ExpectSequential(text_file, 0, 0, text);
  ExpectSequential(text_file, 300, 21);                        // a cipher poll, past a stretch
  ExpectSequential(text_file, whole.cipher_yields + 150, 21);  // a decoding poll
  ExpectSequential(text_file, probe.yields, 21);               // the last checksum poll

  SCOPED_TRACE("stored");
  const Bytes random = RandomBytes(std::size_t{5} << 19);
  ExpectSequential(Encrypted(random), 0, 0, random);
}

TEST_F(Pipeline, HeldDecoderErrorsAndStatusesWinInTheirOrder) {
  const Bytes late_failure = BlockFailingLate();
  Bytes bad_checksum = He3Block(LetterText(std::size_t{4} << 20));
  bad_checksum[4] ^= 1;
  ExpectSequential(WithTrailer(late_failure, false), 0, 23);
  ExpectSequential(WithTrailer(late_failure, true), 0, 22);
  ExpectSequential(WithTrailer(bad_checksum, true), 0, 5);
  ExpectSequential(WithTrailer(bad_checksum, false), 0, 23);
}

TEST_F(Pipeline, WriteFailuresCountOnlyWhereTheWholeWriteWouldHaveFailed) {
  const Bytes content = LetterText(std::size_t{5} << 20);
  const Bytes good = Encrypted(content);
  const Bytes long_output = Encrypted(LetterText(std::size_t{20} << 20));  // flushed as written
  struct Case {
    const char* what;
    Bytes file;
    FileOp op;
    int skip;
    int abort_at_yield;
    Integer status;
    String detail;
  };
  const Case cases[] = {
      {"create", good, FileOp::kCreate, 0, 0, 22, u"Permission denied"},
      {"second write", good, FileOp::kWrite, 1, 0, 22, u"Permission denied"},
      {"flush", good, FileOp::kFlush, 0, 0, 22, u"Permission denied"},
      {"flush while writing", long_output, FileOp::kFlush, 0, 0, 22, u"Permission denied"},
      {"flush at the end", long_output, FileOp::kFlush, 1, 0, 22, u"Permission denied"},
      {"rename", good, FileOp::kRename, 0, 0, 22, u"Permission denied"},
      {"abort after a failed write", good, FileOp::kWrite, 0, 400, 21, u""},
      {"refusal after a failed write", WithTrailer(BlockFailingLate(), false), FileOp::kWrite, 0, 0,
       23, u""},
      {"decoder error after a failed write", WithTrailer(BlockFailingLate(), true), FileOp::kWrite,
       0, 0, 22, u"Subscript out of range"},
  };
  WriteBytes(dir / "out", TextBytes("earlier output"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "in.zqk", c.file);
    platform::InjectFileFault(c.op, EACCES, c.skip);
    EventHost host;
    host.abort_at_yield = c.abort_at_yield;
    EXPECT_EQ(component::DecryptFileTo(
                  host.obj, dir / "in.zqk", [&](const String&) { return dir / "out"; }, kKey, kPcc,
                  ExistingOutput::kReplace, nullptr),
              c.status);
    EXPECT_EQ(host.obj.ErrorDetail, c.detail);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"in.zqk", "out"}));
    EXPECT_EQ(ReadBytes(dir / "out"), TextBytes("earlier output"));
    EXPECT_EQ(ReadBytes(dir / "in.zqk"), c.file);
    platform::ClearFileFaults();
  }
}

TEST_F(Pipeline, EncryptionMeetsTheHostAsTheBufferRun) {
  const Bytes content = LetterText(std::size_t{5} << 20);
  WriteBytes(dir / "plain", content);
  EventHost buffer_host;
  Bytes data = content;
  ASSERT_EQ(component::EncryptContent(buffer_host.obj, data, u"txt", kKey, kPcc), 0);
  ASSERT_GT(buffer_host.yields, 400);

  EventHost host;
  ASSERT_EQ(component::EncryptFileTo(host.obj, dir / "plain", dir / "out.zqk", u"txt", kKey, kPcc,
                                     ExistingOutput::kReplace),
            0);
  // The file run adds the cursor around its read and around its write.
  Events expected = {"busy", "restore"};
  expected.insert(expected.end(), buffer_host.events.begin(), buffer_host.events.end() - 3);
  expected.insert(expected.end(), {"busy", "restore", "p0", "p0", "restore"});
  EXPECT_EQ(host.events, expected);
  Bytes file = ReadBytes(dir / "out.zqk");
  String extension;
  ASSERT_EQ(component::DecryptContent(host.obj, file, extension, kKey, kPcc), 0);
  EXPECT_EQ(file, content);

  struct Case {
    const char* what;
    FileOp op;
    int skip;
    int abort_at_yield;
    Integer status;
  };
  const Case failing[] = {
      {"second write", FileOp::kWrite, 1, 0, 12},
      {"flush", FileOp::kFlush, 0, 0, 12},
      {"abort after a failed write", FileOp::kWrite, 0, buffer_host.yields - 10, 11},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.what);
    const Bytes before = ReadBytes(dir / "out.zqk");
    platform::InjectFileFault(c.op, ENOSPC, c.skip);
    EventHost failing_host;
    failing_host.abort_at_yield = c.abort_at_yield;
    EXPECT_EQ(component::EncryptFileTo(failing_host.obj, dir / "plain", dir / "out.zqk", u"txt",
                                       kKey, kPcc, ExistingOutput::kReplace),
              c.status);
    EXPECT_EQ(failing_host.obj.ErrorDetail, c.status == 12 ? u"Disk full" : u"");
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"out.zqk", "plain"}));
    EXPECT_EQ(ReadBytes(dir / "out.zqk"), before);
    platform::ClearFileFaults();
  }
}

// A file of several chunks is read while the run goes on: a read that fails on the way,
// in either pass of the encryption or ahead of the cipher, ends the run with the read's
// failure and nothing written.
TEST_F(Pipeline, AReadFailingMidwayWritesNothing) {
  const Bytes content = LetterText((std::size_t{5} << 20) + 77);
  WriteBytes(dir / "plain", content);
  WriteBytes(dir / "in.zqk", Encrypted(content));
  // Encrypting, six chunks a pass: the third read, the last of the counting pass, the second
  // of the coding pass. Decrypting, the header's read, three chunks of the block, then the
  // trailer's: a chunk, another, the trailer.
  struct Case {
    int encrypt_skip;
    int decrypt_skip;
  };
  for (const Case& c : {Case{2, 1}, Case{5, 2}, Case{7, 4}}) {
    SCOPED_TRACE(c.encrypt_skip);
    platform::InjectFileFault(FileOp::kRead, EIO, c.encrypt_skip);
    EventHost host;
    EXPECT_EQ(component::EncryptFileTo(host.obj, dir / "plain", dir / "out.zqk", u"txt", kKey, kPcc,
                                       ExistingOutput::kReplace),
              12);
    EXPECT_EQ(host.obj.ErrorDetail, u"Device I/O error");
    platform::ClearFileFaults();

    platform::InjectFileFault(FileOp::kRead, EIO, c.decrypt_skip);
    EventHost decrypting;
    EXPECT_EQ(component::DecryptFileTo(
                  decrypting.obj, dir / "in.zqk", [&](const String&) { return dir / "out"; }, kKey,
                  kPcc, ExistingOutput::kReplace, nullptr),
              22);
    EXPECT_EQ(decrypting.obj.ErrorDetail, u"Device I/O error");
    platform::ClearFileFaults();
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"in.zqk", "plain"}));
  }
}

// An abort in each phase of an encryption of several chunks (counting, checksum, coding, the
// cipher's own polls) meets the host as the buffer run does and leaves no file.
TEST_F(Pipeline, AbortInEachEncryptionPhaseWritesNothing) {
  const Bytes content = LetterText((std::size_t{5} << 20) + 3);
  WriteBytes(dir / "plain", content);
  EventHost whole;
  Bytes sealed = content;
  ASSERT_EQ(component::EncryptContent(whole.obj, sealed, u"txt", kKey, kPcc), 0);
  const int counting = static_cast<int>(content.size() / 1000) + 1;
  const int pass = static_cast<int>(content.size() / 10000) + 1;
  ASSERT_GT(whole.yields, counting + 2 * pass + 100);
  for (int abort_at : {100, counting + 100, counting + pass + 100, whole.yields - 10}) {
    SCOPED_TRACE(abort_at);
    EventHost buffer_host;
    buffer_host.abort_at_yield = abort_at;
    Bytes data = content;
    ASSERT_EQ(component::EncryptContent(buffer_host.obj, data, u"txt", kKey, kPcc), 11);
    EXPECT_EQ(data, content);

    EventHost host;
    host.abort_at_yield = abort_at;
    EXPECT_EQ(component::EncryptFileTo(host.obj, dir / "plain", dir / "out.zqk", u"txt", kKey, kPcc,
                                       ExistingOutput::kReplace),
              11);
    Events expected = {"busy", "restore"};
    expected.insert(expected.end(), buffer_host.events.begin(), buffer_host.events.end());
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"plain"});
  }
}

}  // namespace
}  // namespace skarnel::file
