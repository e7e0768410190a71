// KesmoFile and CheckKesmoFile on files in a scratch directory, named as the component
// sees them.
#include "component/file_entry.hpp"
#include "file/file_ops.hpp"

#include <gtest/gtest.h>

#include "common/file_attributes.hpp"
#include "file_support.hpp"

namespace skarnel::file {
namespace {

using namespace testing;

class KesmoFileTest : public ::testing::Test {
 protected:
  String Run(const String& source, const String& target, const String& key = kKey) {
    return component::KesmoFile(host.obj, source, target, key, kPcc);
  }
  void ExpectStatus(Integer status, const String& message) {
    EXPECT_EQ(host.obj.KesmoReturnValue, status);
    EXPECT_EQ(host.obj.KesmoReturnString, message);
  }

  ScratchDir dir;
  RecordingHost host;
};

TEST_F(KesmoFileTest, ReportTxtComesBackInLowerCase) {
  Bytes content = LetterText(30000);
  WriteBytes(dir / "Report.TXT", content);
  String source = dir.Name("Report.TXT");
  // Passing one name as source and target asks for conversion in place, so the source is gone
  // afterwards. The target's extension is replaced, not added to.
  EXPECT_EQ(Run(source, source), dir.Name("Report.zqk"));
  ExpectStatus(0, u"");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"Report.zqk"});
  EXPECT_EQ(host.events.front(), "busy");
  EXPECT_EQ(host.events.back(), "restore");

  // The name comes from the stored extension, which was put in lower case, so the file does not
  // get back its original "Report.TXT".
  EXPECT_EQ(Run(dir.Name("Report.zqk"), dir.Name("Report.zqk")), dir.Name("Report.txt"));
  ExpectStatus(0, u"");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"Report.txt"});
  EXPECT_EQ(ReadBytes(dir / "Report.txt"), content);
}

TEST_F(KesmoFileTest, NamesWithoutExtensionAndDotsInDirectories) {
  WriteBytes(dir / "notes", TextBytes("plain notes"));
  EXPECT_EQ(Run(dir.Name("notes"), dir.Name("notes")), dir.Name("notes.zqk"));
  Bytes block = ReadBytes(dir / "notes.zqk");
  String ext = u"kept";
  detail::ObjectState obj;
  ASSERT_EQ(component::DecryptContent(obj, block, ext, kKey, kPcc), 0);
  EXPECT_EQ(ext, u"");
  EXPECT_EQ(Run(dir.Name("notes.zqk"), dir.Name("notes.zqk")), dir.Name("notes"));
  EXPECT_EQ(ReadBytes(dir / "notes"), TextBytes("plain notes"));

  // The last "." anywhere counts: my.dir/notes goes to my.zqk, storing "dir/notes".
  std::filesystem::create_directory(dir / "my.dir");
  std::filesystem::rename(dir / "notes", dir / "my.dir" / "notes");
  String source = dir.Name("my.dir/notes");
  EXPECT_EQ(Run(source, source), dir.Name("my.zqk"));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"my.dir", "my.zqk"}));
  EXPECT_EQ(Run(dir.Name("my.zqk"), dir.Name("my.zqk")), source);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"my.dir", "my.dir/notes"}));
  EXPECT_EQ(ReadBytes(dir / "my.dir" / "notes"), TextBytes("plain notes"));
}

TEST_F(KesmoFileTest, NamesReachTheSystemAsUtf8) {
  WriteBytes(dir / "R\xC3\xA9sum\xC3\xA9.TXT", TextBytes("cv"));
  String source = dir.Name("R\xC3\xA9sum\xC3\xA9.TXT");
  EXPECT_EQ(Run(source, source), dir.Name("R\xC3\xA9sum\xC3\xA9.zqk"));
  EXPECT_EQ(Run(dir.Name("R\xC3\xA9sum\xC3\xA9.zqk"), dir.Name("out")), dir.Name("out.txt"));
  // The stored extension is one byte a character: what the code page lacks becomes "?".
  WriteBytes(dir /
                 "notes.\xCE\xA9"
                 "b",
             TextBytes("omega"));
  EXPECT_EQ(Run(dir.Name("notes.\xCE\xA9"
                         "b"),
                dir.Name("enc")),
            dir.Name("enc.zqk"));
#ifdef _WIN32
  // No Windows name holds a "?": the system refuses the output, and the file stays.
  constexpr char kDecrypted[] = "enc.zqk";
  EXPECT_EQ(Run(dir.Name("enc.zqk"), dir.Name("enc.zqk")), dir.Name("enc.zqk"));
  ExpectStatus(22, u"File error: Bad file name or number (Error 22)");
#else
  constexpr char kDecrypted[] = "enc.?b";
  EXPECT_EQ(Run(dir.Name("enc.zqk"), dir.Name("enc.zqk")), dir.Name("enc.?b"));
#endif
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"R\xC3\xA9sum\xC3\xA9.zqk", "out.txt",
                                                  "notes.\xCE\xA9"
                                                  "b",
                                                  kDecrypted}));
}

TEST_F(KesmoFileTest, TargetOtherThanSourceKeepsTheSourceAndReplacesTheOutput) {
  std::filesystem::create_directory(dir / "out");
  WriteBytes(dir / "a.txt", TextBytes("source text"));
  WriteBytes(dir / "out" / "b.zqk", TextBytes("older output"));
  String source = dir.Name("a.txt");
  // An existing output is replaced without asking, and the target's own ".dat" gives way to
  // ".zqk".
  EXPECT_EQ(Run(source, dir.Name("out/b.dat")), dir.Name("out/b.zqk"));
  EXPECT_EQ(ReadBytes(dir / "a.txt"), TextBytes("source text"));

  // Compared exactly: a differently written name of the same file is another target.
  EXPECT_EQ(Run(dir.Name("out/b.zqk"), dir.Name("out/./b.zqk")), dir.Name("out/./b.txt"));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"a.txt", "out", "out/b.txt", "out/b.zqk"}));
  EXPECT_EQ(ReadBytes(dir / "out" / "b.txt"), TextBytes("source text"));
}

// Unlike the hosts' outputs, KesmoFile's are new files: the permissions of a new file and the
// time of their writing, whatever the source's (on Windows, a read-only mark).
TEST_F(KesmoFileTest, OutputsTakeNoneOfTheSourcesAttributes) {
#ifdef _WIN32
  const fs::perms source_mode = fs::perms(0444);
#else
  const fs::perms source_mode = fs::perms(0640);
#endif
  constexpr std::int64_t kWhen = 1'234'567'890'000'000'000;
  WriteBytes(dir / "a.txt", LetterText(5000));
  for (const char* name : {"a.txt", "b.zqk"}) {
    SCOPED_TRACE(name);
    skarnel::testing::SetModifiedTime(dir / name, kWhen);
    fs::permissions(dir / name, source_mode);
    const fs::path written = platform::NativeName(Run(dir.Name(name), dir.Name("b.x")));
    fs::permissions(dir / name, fs::perms::owner_all);
    ASSERT_EQ(host.obj.KesmoReturnValue, 0);
    EXPECT_EQ(fs::status(written).permissions(), skarnel::testing::NewFilePermissions());
    EXPECT_GT(skarnel::testing::ModifiedTime(written), kWhen);
  }
}

TEST_F(KesmoFileTest, RoundTripsFilesOfEverySize) {
  const std::pair<const char*, Bytes> cases[] = {
      {"one byte", {0x5A}},
      {"text", LetterText(200000)},
      {"random", RandomBytes(150000)},
      {"zeros", Bytes(12345, 0)},
  };
  for (const auto& [what, content] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(dir / "in.bin", content);
    // Asserted rather than expected, as the next step reads the file this one makes. Later rounds
    // overwrite the outputs of earlier ones.
    ASSERT_EQ(Run(dir.Name("in.bin"), dir.Name("enc")), dir.Name("enc.zqk"));
    // The target's ".x" is dropped for the stored "bin", so the result is dec.bin.
    ASSERT_EQ(Run(dir.Name("enc.zqk"), dir.Name("dec.x")), dir.Name("dec.bin"));
    EXPECT_EQ(ReadBytes(dir / "dec.bin"), content);
  }
}

TEST_F(KesmoFileTest, RefusalsBeforeAnyFileIsTouched) {
  WriteBytes(dir / "empty.txt", {});
  WriteBytes(dir / "notes.Zqk", TextBytes("not encrypted"));
  struct Case {
    const char* name;
    String key;
    Integer status;
    String message;
  };
  // The rows fix the order of the checks: a weak key is reported even when the file is missing, so
  // the key comes first, then existence, emptiness and the banner. The mixed-case ending shows
  // that ".zqk" is matched without regard to case.
  const Case cases[] = {
      {"missing.txt", u"abab", 3, u"Key too small/is repeating (Error 3)"},
      {"missing.txt", kKey, 4, u"Source file not found (Error 4)"},
      {"empty.txt", kKey, 6, u"Cannot process empty file (Error 6)"},
      {"notes.Zqk", kKey, 20, u"Crypto file version unknown/contains errors (Error 20)"},
  };
  auto before = dir.Entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields start out stale: the message has to be replaced, while the abort flag must come
    // through untouched.
    host.obj.AbortKesmoRun = kTrue;
    host.obj.KesmoReturnString = u"stale";
    String source = dir.Name(c.name);
    EXPECT_EQ(Run(source, source, c.key), source);
    ExpectStatus(c.status, c.message);
    EXPECT_EQ(host.obj.AbortKesmoRun, kTrue);  // only the file operations clear it
  }
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_EQ(ReadBytes(dir / "notes.Zqk"), TextBytes("not encrypted"));
}

TEST_F(KesmoFileTest, ClassifiesByBannerFirstThenByName) {
  Bytes encrypted = Encrypted(TextBytes("hello"));
  Bytes banner(encrypted.begin(), encrypted.begin() + 29);
  Bytes other_case = encrypted;
  other_case[4] = 'z';  // "= ZqK ..."
  const std::pair<std::string, Bytes> files[] = {
      {"renamed.doc", encrypted},
      {"other_case.doc", other_case},
      {"other_case.zqk", other_case},
      {"banner_only.zqk", banner},
      {"short.doc", Bytes(banner.begin(), banner.end() - 1)},
  };
  for (const auto& [name, bytes] : files) WriteBytes(dir / name, bytes);
  EXPECT_EQ(CheckKesmoFile(dir.Name("renamed.doc")), kFileEncrypted);
  EXPECT_EQ(CheckKesmoFile(dir.Name("banner_only.zqk")), kFileEncrypted);
  EXPECT_EQ(CheckKesmoFile(dir.Name("other_case.doc")), kFilePlain);
  EXPECT_EQ(CheckKesmoFile(dir.Name("other_case.zqk")), kFileBadVersion);
  EXPECT_EQ(CheckKesmoFile(dir.Name("short.doc")), kFilePlain);
  // Unreadable or missing: by name alone, on the last four characters of the whole string.
  EXPECT_EQ(CheckKesmoFile(dir.Name("missing.ZQK")), kFileBadVersion);
  EXPECT_EQ(CheckKesmoFile(u"zqk"), kFilePlain);
  EXPECT_EQ(CheckKesmoFile(dir.Name("")), kFilePlain);
  // A name no file can have, with a NUL in it: by name alone too, never a failure.
  const String nul = dir.Name("nul") + u'\0';
  EXPECT_EQ(CheckKesmoFile(nul + u"name.zqk"), kFileBadVersion);
  EXPECT_EQ(CheckKesmoFile(nul + u"name.doc"), kFilePlain);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ZQK"));

  // A renamed encrypted file is still decrypted, to the stored extension.
  EXPECT_EQ(Run(dir.Name("renamed.doc"), dir.Name("renamed.doc")), dir.Name("renamed.txt"));
  EXPECT_EQ(ReadBytes(dir / "renamed.txt"), TextBytes("hello"));
  EXPECT_FALSE(std::filesystem::exists(dir / "renamed.doc"));
  // The banner alone has no byte at offset 29.
  Run(dir.Name("banner_only.zqk"), dir.Name("banner_only.zqk"));
  ExpectStatus(22, u"File error: Subscript out of range (Error 22)");
}

TEST_F(KesmoFileTest, OutputThatIsTheSourceItselfSurvives) {
  // Renamed so that its own name is the one the stored extension gives.
  WriteBytes(dir / "doc.txt", Encrypted(TextBytes("decrypted text")));
  String source = dir.Name("doc.txt");
  // Source and output are the same path here. Deleting the source after writing, as other
  // conversions in place do, would destroy the result.
  EXPECT_EQ(Run(source, source), source);
  ExpectStatus(0, u"");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"doc.txt"});
  EXPECT_EQ(ReadBytes(dir / "doc.txt"), TextBytes("decrypted text"));
}

TEST_F(KesmoFileTest, WrongKeysWriteNothing) {
  WriteBytes(dir / "x.zqk", Encrypted(LetterText(5000)));
  Bytes before = ReadBytes(dir / "x.zqk");
  // The first key differs from the right one in its last character alone, so a near miss must fail
  // as surely as an unrelated key.
  for (const String& key : {String(u"Tr0ub4dor&3y"), String(u"another key")}) {
    String source = dir.Name("x.zqk");
    EXPECT_EQ(Run(source, source, key), source);
    // A wrong key turns the header into noise, and what that noise says decides whether a range
    // check or a comparison fails first.
    EXPECT_TRUE(host.obj.KesmoReturnValue == 23 || host.obj.KesmoReturnValue == 22)
        << host.obj.KesmoReturnValue;
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"x.zqk"});
    EXPECT_EQ(ReadBytes(dir / "x.zqk"), before);
  }
}

TEST_F(KesmoFileTest, AbortAtTheFileOperationsOwnFirstPoll) {
  WriteBytes(dir / "a.txt", RandomBytes(3000));
  RecordingHost counting;
  ASSERT_EQ(component::KesmoFile(counting.obj, dir.Name("a.txt"), dir.Name("count"), kKey, kPcc),
            dir.Name("count.zqk"));
  host.abort_at_yield = counting.yields;  // the last yield: j = 0 of the encryption
  String source = dir.Name("a.txt");
  EXPECT_EQ(Run(source, source), source);
  ExpectStatus(11, u"Encoding has been aborted by user");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"a.txt", "count.zqk"}));

  host.yields = 0;
  host.abort_at_yield = 1;
  EXPECT_EQ(Run(dir.Name("count.zqk"), dir.Name("count.zqk")), dir.Name("count.zqk"));
  ExpectStatus(21, u"Decoding has been aborted by user");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"a.txt", "count.zqk"}));
}

// One value repeated 2^31 - 8 times is stored as it is, and that block with the salt, the
// banner and the trailer passes the reader's limit of 2^31 - 1 bytes: refused after the
// counting pass, before anything is written.
TEST_F(KesmoFileTest, OutputPastTheReadersLimitIsRefusedBeforeAnyWrite) {
  std::filesystem::path big = dir / "zeros.bin";
  WriteBytes(big, {});
  // Extending an empty file fills it with zeros without writing them from here, which makes a
  // source of almost 2 GiB cheap.
  std::filesystem::resize_file(big, (std::uintmax_t{1} << 31) - 8);
  String source = dir.Name("zeros.bin");
  EXPECT_EQ(Run(source, source), source);
  // The four-byte mark brings the block to 2^31 - 4 bytes, leaving room for three more, while the
  // banner alone needs 29.
  ExpectStatus(12, u"File error: Overflow (Error 12)");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"zeros.bin"});
  // Only the counting pass reported, and then the endings.
  EXPECT_EQ(host.reports, (std::vector<int>{1, 2, 3, 0}));
}

// Every garbled, truncated or foreign encrypted file ends with a status and writes nothing.
TEST_F(KesmoFileTest, DamagedFilesWriteNothing) {
  Bytes good = Encrypted(TextBytes("The quick brown fox jumps over the lazy dog."));
  String source = dir.Name("x.zqk");
  // Puts the damaged bytes in place, converts in place and accepts any of the given statuses.
  // Success would return another name, add or remove an entry, or change the bytes, so each of
  // these is checked.
  auto expect_nothing_written = [&](const Bytes& file, const std::set<Integer>& statuses) {
    WriteBytes(dir / "x.zqk", file);
    EXPECT_EQ(Run(source, source), source);
    EXPECT_TRUE(statuses.count(host.obj.KesmoReturnValue)) << host.obj.KesmoReturnValue;
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"x.zqk"});
    EXPECT_EQ(ReadBytes(dir / "x.zqk"), file);
  };
  for (std::size_t i = 0; i < good.size(); ++i) {
    SCOPED_TRACE(i);
    Bytes flipped = good;
    // The mask is not zero, so the byte is certain to change. Since the loop covers the whole
    // file, each region is hit: banner, salt, extension, block and trailer.
    flipped[i] ^= 0x5A;
    if (i < 29) {
      expect_nothing_written(flipped, {20});  // no banner, named .zqk
    } else if (i + 2 >= good.size()) {
      expect_nothing_written(flipped, {23});  // the trailer itself
    } else {
      // Damage here may spoil the header, the compressed block or the checksum, so the status
      // depends on where the byte lies and what it decrypts to.
      expect_nothing_written(flipped, {5, 22, 23});
    }
  }
  // Starts at 29 so that the banner stays whole and the file still counts as encrypted; the
  // shortest piece is the banner alone.
  for (std::size_t n = 29; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    expect_nothing_written(Bytes(good.begin(), good.begin() + n), {5, 22, 23});
  }
  Bytes foreign = Bytes(good.begin(), good.begin() + 29);
  // The generator has a fixed seed, so the noise behind the genuine banner is the same on each run
  // and a failure can be repeated.
  Bytes noise = RandomBytes(500);
  foreign.insert(foreign.end(), noise.begin(), noise.end());
  expect_nothing_written(foreign, {5, 22, 23});
}

}  // namespace
}  // namespace skarnel::file
