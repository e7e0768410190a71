// The engine over native paths: EncryptFileTo and DecryptFileTo.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "common/file_attributes.hpp"
#include "component/file_entry.hpp"
#include "file/file_ops.hpp"
#include "file_support.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

// Each test gets its own instance, so the scratch directory, the host and the stored extension
// start fresh. Within one test both helpers work on the same host.obj: its return strings describe
// the latest call, while the recorded events add up over all calls.
class NativePaths : public ::testing::Test {
 protected:
  Integer Encrypt(const fs::path& source, const fs::path& output, ExistingOutput existing) {
    return component::EncryptFileTo(host.obj, source, output, u"txt", kKey, kPcc, existing);
  }
  Integer Decrypt(const fs::path& source, const fs::path& output, ExistingOutput existing,
                  fs::path* written = nullptr) {
    // The output is named by a callback because the extension is only known once the encrypted
    // source has been opened. The callback notes that extension, so a test that finds
    // stored_extension set also knows the callback ran.
    return component::DecryptFileTo(
        host.obj, source,
        [&](const String& extension) {
          stored_extension = extension;
          return output;
        },
        kKey, kPcc, existing, written);
  }

  ScratchDir dir;
  RecordingHost host;
  String stored_extension;
};

// A name the component's name helpers would split: at a backslash, where that separates no
// parts of a path.
#ifdef _WIN32
constexpr char kSplitName[] = "a.b.c.d";
#else
// On POSIX systems a backslash is an ordinary character, so this names one file directly in the
// scratch directory.
constexpr char kSplitName[] = "a.b\\c.d";
#endif

TEST_F(NativePaths, RoundTripUnderNamesTheHelpersWouldSplit) {
  Bytes content = LetterText(40000);
  fs::path source = dir / kSplitName;
  WriteBytes(source, content);
  EXPECT_EQ(Encrypt(source, dir / "enc", ExistingOutput::kRefuse), 0);
  std::vector<std::string> cursor;
  // Progress events start with p and are dropped here, which leaves the cursor calls alone in
  // their order.
  for (auto& e : host.events) {
    if (e[0] != 'p') cursor.push_back(e);
  }
  EXPECT_EQ(cursor, (std::vector<std::string>{"busy", "restore", "busy", "restore", "restore"}));
  // The unfiltered tail places the lone last restore: it follows two progress reports of 0, which
  // come after the restore of the second busy pair.
  EXPECT_EQ(std::vector<std::string>(host.events.end() - 4, host.events.end()),
            (std::vector<std::string>{"restore", "p0", "p0", "restore"}));

  // Starting from a path that no call would give shows that the call itself assigns the value,
  // here and in the tests below.
  fs::path written = "stale";
  EXPECT_EQ(Decrypt(dir / "enc", dir / "dec", ExistingOutput::kRefuse, &written), 0);
  EXPECT_EQ(written, dir / "dec");
  EXPECT_EQ(stored_extension, u"txt");
  EXPECT_EQ(ReadBytes(dir / "dec"), content);
  // An exact listing also proves that no temporary file stayed behind.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{kSplitName, "enc", "dec"}));
}

TEST_F(NativePaths, ExistingOutputIsRefusedOrReplaced) {
  WriteBytes(dir / "src", TextBytes("content"));
  WriteBytes(dir / "enc", TextBytes("earlier"));
  // Failures return 12 from encrypting and 22 from decrypting, and the same number ends the
  // message.
  EXPECT_EQ(Encrypt(dir / "src", dir / "enc", ExistingOutput::kRefuse), 12);
  EXPECT_EQ(host.obj.KesmoReturnString, u"File error: File already exists (Error 12)");
  EXPECT_EQ(ReadBytes(dir / "enc"), TextBytes("earlier"));
  EXPECT_EQ(Encrypt(dir / "src", dir / "enc", ExistingOutput::kReplace), 0);

  fs::path written = "stale";
  // The plain source still exists, so decrypting onto it is refused, and the written path is
  // cleared rather than left at its old value.
  EXPECT_EQ(Decrypt(dir / "enc", dir / "src", ExistingOutput::kRefuse, &written), 22);
  EXPECT_EQ(host.obj.KesmoReturnString, u"File error: File already exists (Error 22)");
  EXPECT_EQ(written, fs::path());
  // The source must differ from the encrypted content first; otherwise the comparison below would
  // hold even if nothing had been replaced.
  WriteBytes(dir / "src", TextBytes("changed"));
  EXPECT_EQ(Decrypt(dir / "enc", dir / "src", ExistingOutput::kReplace), 0);
  EXPECT_EQ(ReadBytes(dir / "src"), TextBytes("content"));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"enc", "src"}));
}

TEST_F(NativePaths, EmptyOutputNameWritesNothing) {
  WriteBytes(dir / "src", TextBytes("content"));
  ASSERT_EQ(Encrypt(dir / "src", dir / "enc", ExistingOutput::kRefuse), 0);
  fs::path written = "stale";
  // An empty path from the callback is no error: the call succeeds and reports no written path,
  // yet the callback has already received the stored extension.
  EXPECT_EQ(Decrypt(dir / "enc", fs::path(), ExistingOutput::kRefuse, &written), 0);
  EXPECT_EQ(host.obj.KesmoReturnString, u"");
  EXPECT_EQ(written, fs::path());
  EXPECT_EQ(stored_extension, u"txt");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"enc", "src"}));
}

TEST_F(NativePaths, MissingSourceIsAFileError) {
  EXPECT_EQ(Encrypt(dir / "missing", dir / "enc", ExistingOutput::kReplace), 12);
  EXPECT_EQ(host.obj.KesmoReturnString, u"File error: File not found (Error 12)");
  EXPECT_EQ(Decrypt(dir / "missing", dir / "dec", ExistingOutput::kReplace), 22);
  // ErrorDetail holds the bare description, without the prefix and number that KesmoReturnString
  // puts around it.
  EXPECT_EQ(host.obj.ErrorDetail, u"File not found");
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(NativePaths, PendingOutputIsInPlaceOnlyOnceCommitted) {
  Bytes content = LetterText(3 << 20);
  WriteBytes(dir / "src", content);
  PendingOutput encrypted;
  // With a PendingOutput passed in, success means the output is complete but not yet under its
  // name; the caller decides when to commit it.
  ASSERT_EQ(component::EncryptFileTo(host.obj, dir / "src", dir / "enc", u"txt", kKey, kPcc,
                                     ExistingOutput::kRefuse, &encrypted),
            0);
  ASSERT_TRUE(encrypted);
  EXPECT_EQ(encrypted.name(), dir / "enc");
  EXPECT_EQ(dir.Shown(), std::set<std::string>{"src"});
  // Commit may run on another thread than the one that encrypted. The join comes before the
  // checks, so they see its result.
  std::thread([&] { EXPECT_TRUE(encrypted.Commit()); }).join();
  EXPECT_FALSE(encrypted);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"src", "enc"}));

  PendingOutput decrypted;
  fs::path written;
  ASSERT_EQ(component::DecryptFileTo(
                host.obj, dir / "enc", [&](const String&) { return dir / "dec"; }, kKey, kPcc,
                ExistingOutput::kRefuse, &written, &decrypted),
            0);
  // The written path is already the final name although nothing exists there until Commit.
  EXPECT_EQ(written, dir / "dec");
  EXPECT_FALSE(fs::exists(dir / "dec"));
  EXPECT_TRUE(decrypted.Commit());
  EXPECT_EQ(ReadBytes(dir / "dec"), content);
  // The first Commit emptied the object, and committing an empty one is a logic error, not a file
  // error.
  EXPECT_THROW(decrypted.Commit(), std::logic_error);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"src", "enc", "dec"}));
}

TEST_F(NativePaths, PendingOutputDroppedOrRefusedLeavesNoTrace) {
  WriteBytes(dir / "src", TextBytes("content"));
  {
    // The inner scope ends the object's life without a Commit, and its destruction has to remove
    // the finished output.
    PendingOutput dropped;
    ASSERT_EQ(component::EncryptFileTo(host.obj, dir / "src", dir / "enc", u"txt", kKey, kPcc,
                                       ExistingOutput::kRefuse, &dropped),
              0);
  }
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"src"});

  PendingOutput refused;
  ASSERT_EQ(component::EncryptFileTo(host.obj, dir / "src", dir / "enc", u"txt", kKey, kPcc,
                                     ExistingOutput::kRefuse, &refused),
            0);
  // The name was free during the call and is taken only now, so the refusal has to come from
  // Commit, which must leave the newcomer's bytes alone.
  WriteBytes(dir / "enc", TextBytes("appeared meanwhile"));
  const WriteResult committed = refused.Commit();
  EXPECT_EQ(committed.error, error_number::kFileAlreadyExists);
  EXPECT_EQ(committed.message, u"File already exists");
  EXPECT_EQ(ReadBytes(dir / "enc"), TextBytes("appeared meanwhile"));
  // The refused object is still alive here, so the failed Commit itself must have cleaned up, not
  // the destructor.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"src", "enc"}));

  // A failed call hands nothing over.
  PendingOutput none;
  EXPECT_EQ(component::EncryptFileTo(host.obj, dir / "missing", dir / "x", u"txt", kKey, kPcc,
                                     ExistingOutput::kRefuse, &none),
            12);
  EXPECT_FALSE(none);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"src", "enc"}));
}

// Outputs take the permission bits and modification time of their source, encrypting and
// decrypting alike, and replacing an output or not. Of the bits Windows keeps only whether
// the file is read-only, and times in steps of 100 ns.
TEST_F(NativePaths, OutputsKeepTheirSourcesPermissionsAndTime) {
  WriteBytes(dir / "src", LetterText(70000));
#ifdef _WIN32
  const fs::perms modes[] = {fs::perms(0666), fs::perms(0444)};
  // The value ends in 700 rather than 789 because it must be a multiple of 100 ns to come back
  // unchanged.
  constexpr std::int64_t kWhen = 1'234'567'890'123'456'700;
#else
  const fs::perms modes[] = {fs::perms(0600), fs::perms(0640), fs::perms(0751)};
  constexpr std::int64_t kWhen = 1'234'567'890'123'456'789;
#endif
  for (const fs::perms perms : modes) {
    // The order matters: the refusing round starts without outputs and creates them, and the
    // replacing round then finds them in place.
    for (const auto existing : {ExistingOutput::kRefuse, ExistingOutput::kReplace}) {
      skarnel::testing::SetModifiedTime(dir / "src", kWhen);
      fs::permissions(dir / "src", perms);
      if (existing == ExistingOutput::kRefuse) {
        fs::remove(dir / "enc");
        fs::remove(dir / "dec");
      }
      ASSERT_EQ(Encrypt(dir / "src", dir / "enc", existing), 0);
      // The original gets 0700, which none of the POSIX modes above equals, so the decrypted file
      // can only have its bits from the encrypted one. It also makes the source writable again for
      // the next round.
      fs::permissions(dir / "src", fs::perms::owner_all);
      ASSERT_EQ(Decrypt(dir / "enc", dir / "dec", existing), 0);
      for (const char* name : {"enc", "dec"}) {
        EXPECT_EQ(fs::status(dir / name).permissions(), perms) << name;
        EXPECT_EQ(skarnel::testing::ModifiedTime(dir / name), kWhen) << name;
      }
    }
  }
}

// A stream of `bytes` read in uneven pieces, and a stream that collects what it gets (or
// takes only `room` bytes and then refuses).
StreamReader ReaderOf(const Bytes& bytes) {
  // The position is shared, so copies of the reader go on from one another. The bytes are held by
  // reference and must outlive the reader.
  auto at = std::make_shared<std::size_t>(0);
  return [&bytes, at](std::span<std::uint8_t> buffer) {
    // With 100000 bytes and a large buffer the reads give 70001, 29999 and then 0, which marks the
    // end.
    const std::size_t n = std::min({buffer.size(), bytes.size() - *at, std::size_t{70001}});
    std::copy_n(bytes.begin() + *at, n, buffer.begin());
    *at += n;
    return n;
  };
}
StreamWriter WriterInto(Bytes& out, std::size_t room = SIZE_MAX) {
  return [&out, room](std::span<const std::uint8_t> bytes) {
    // A piece that does not fit is refused whole, so the collected size never passes the room.
    if (out.size() + bytes.size() > room) return false;
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
  };
}

// Contents of several chunks, not a multiple of 1 MiB, through every pairing of named files
// and streams, against the buffer engine.
TEST_F(NativePaths, StreamsAndNamedFilesCarryTheSameBytes) {
  // Temporary files are directed into the scratch directory, where the listing below would reveal
  // them.
  const skarnel::testing::TemporaryFolderAt temporary(dir.path());
  const Bytes contents[] = {LetterText((std::size_t{3} << 20) + 4321),
                            RandomBytes((std::size_t{2} << 20) + 17)};
  for (const Bytes& content : contents) {
    WriteBytes(dir / "plain", content);
    for (bool in_stream : {false, true}) {
      for (bool out_stream : {false, true}) {
        SCOPED_TRACE(std::string(in_stream ? "stream" : "file") + " to " +
                     (out_stream ? "stream" : "file"));
        Bytes streamed;
        FileInput plain = in_stream ? FileInput(ReaderOf(content)) : FileInput(dir / "plain");
        FileOutput sealed = out_stream ? FileOutput(WriterInto(streamed)) : FileOutput(dir / "enc");
        ASSERT_EQ(component::EncryptFileTo(host.obj, plain, sealed, u"txt", kKey, kPcc,
                                           ExistingOutput::kReplace),
                  0);
        Bytes file = out_stream ? streamed : ReadBytes(dir / "enc");
        // DecryptContent works in place, so it gets a copy; the encrypted bytes are needed again
        // for the second half.
        Bytes in_memory = file;
        String extension;
        ASSERT_EQ(component::DecryptContent(host.obj, in_memory, extension, kKey, kPcc), 0);
        EXPECT_TRUE(in_memory == content);

        // After a streamed encryption the named file is absent or left from an earlier pairing, so
        // it is written before it may serve as input.
        WriteBytes(dir / "enc", file);
        Bytes opened;
        FileInput encrypted = in_stream ? FileInput(ReaderOf(file)) : FileInput(dir / "enc");
        auto output_for = [&](const String&) {
          return out_stream ? FileOutput(WriterInto(opened)) : FileOutput(dir / "dec");
        };
        fs::path written = "stale";
        ASSERT_EQ(component::DecryptFileTo(host.obj, encrypted, output_for, kKey, kPcc,
                                           ExistingOutput::kReplace, &written),
                  0);
        // A stream has no path, so the written path comes back empty.
        EXPECT_EQ(written, out_stream ? fs::path() : dir / "dec");
        EXPECT_TRUE((out_stream ? opened : ReadBytes(dir / "dec")) == content);
        // The spooled input never shows in the directory.
        for (const std::string& name : dir.Entries()) {
          // Files of earlier pairings may still be here, so the check is for allowed names instead
          // of an exact set.
          EXPECT_TRUE(name == "plain" || name == "enc" || name == "dec") << name;
        }
      }
    }
  }
}

// A stream that takes no more ends the run with a file error, and a named output of a
// refused stream input is never made.
TEST_F(NativePaths, ARefusingStreamIsAFileError) {
  const skarnel::testing::TemporaryFolderAt temporary(dir.path());
  const Bytes content = LetterText(std::size_t{2} << 20);
  Bytes taken;
  EXPECT_EQ(component::EncryptFileTo(host.obj, ReaderOf(content), WriterInto(taken, 100000), u"txt",
                                     kKey, kPcc, ExistingOutput::kReplace),
            12);
  EXPECT_EQ(host.obj.ErrorDetail, u"Device I/O error");
  // Pieces accepted before the refusal stay with the stream, so the test bounds the size and does
  // not expect it to be empty.
  EXPECT_LE(taken.size(), 100000u);

  Bytes file = Encrypted(content);
  // The writer counts what the buffer already holds against its room, so leftovers would shrink
  // the 100000 bytes meant for this run.
  taken.clear();
  EXPECT_EQ(component::DecryptFileTo(
                host.obj, ReaderOf(file),
                [&](const String&) { return FileOutput(WriterInto(taken, 100000)); }, kKey, kPcc,
                ExistingOutput::kReplace, nullptr),
            22);
  EXPECT_EQ(host.obj.ErrorDetail, u"Device I/O error");
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace skarnel::file
