// Files: round trips, output names, -o, --force, --replace, refusals and -j.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// One row of the naming table: the source as given, the file that encrypt must create beside it,
// and the file that decrypt must create from that one. The last may differ from the first, since
// "dir/Report.TXT" comes back as "dir/Report.txt" and "name." as "name".
struct NamingCase {
  const char* source;
  const char* encrypted;
  const char* decrypted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamingCase. Without it a failing case would be shown as the raw bytes of three pointers.
void PrintTo(const NamingCase& c, std::ostream* out) {
  *out << c.source;
}

class Naming : public CliTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(Naming, EncryptsBesideTheSourceAndDecryptsUnderTheStoredExtension) {
  const NamingCase& c = GetParam();
  const std::string content = RandomBytes(3000, 7);
  Write(c.source, content);
  const Outcome encrypted = Keyed({"encrypt", c.source});
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_TRUE(Exists(c.encrypted));
  EXPECT_EQ(Read(c.source), content) << "the source is kept";
  // The source has to go before decrypting: most rows decrypt to the same name, and an output that
  // exists is refused without --force. It also keeps a left-over source from passing for the
  // decrypted file.
  fs::remove(Path(c.source));

  const Outcome decrypted = Keyed({"decrypt", c.encrypted});
  ASSERT_EQ(decrypted.status, 0) << decrypted.err;
  EXPECT_EQ(Read(c.decrypted), content);
  EXPECT_TRUE(Exists(c.encrypted));
}

// Only the last extension gives way to .zqk, so "archive.tar.gz" becomes "archive.tar.zqk". A dot
// in a folder's name or at the start of a file's name begins no extension, so "my.dir/notes" and
// ".profile" keep their whole names, while a bare dot at the end is dropped and does not come
// back.
INSTANTIATE_TEST_SUITE_P(
    Names, Naming,
    ::testing::Values(NamingCase{"dir/Report.TXT", "dir/Report.zqk", "dir/Report.txt"},
                      NamingCase{"my.dir/notes", "my.dir/notes.zqk", "my.dir/notes"},
                      NamingCase{"archive.tar.gz", "archive.tar.zqk", "archive.tar.gz"},
                      NamingCase{".profile", ".profile.zqk", ".profile"},
                      NamingCase{"name.", "name.zqk", "name"}));

using FileCommands = CliTest;

TEST_F(FileCommands, WithoutACommandEachFileIsEncryptedOrDecryptedAsItIs) {
  Write("a.txt", "alpha");
  Write("b.txt", "beta");
  ASSERT_EQ(Keyed({"encrypt", "b.txt"}).status, 0);
  fs::remove(Path("b.txt"));

  // One plain and one encrypted input in the same run, so the direction has to be chosen for each
  // file and not once for the run.
  const Outcome run = Keyed({"a.txt", "b.zqk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("a.txt: encrypted to a.zqk"));
  EXPECT_THAT(run.err, HasSubstr("b.zqk: decrypted to b.txt"));
  EXPECT_EQ(Read("b.txt"), "beta");
  // Encrypting kept a.txt, so the decrypted copy needs another name to avoid the refusal of an
  // existing output.
  EXPECT_EQ(Keyed({"decrypt", "-o", "a.back", "a.zqk"}).status, 0);
  EXPECT_EQ(Read("a.back"), "alpha");
}

TEST_F(FileCommands, RefusesInputsOfTheWrongKindWritingNothing) {
  Write("plain.txt", "text");
  Write("fake.zqk", "named like an encrypted file, but without the banner");
  Write("empty.txt", "");
  fs::create_directory(Path("folder"));
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the run
  // instead of failing it.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(Keyed({"encrypt", "plain.txt"}).status, 0);
  // Taken after plain.zqk is made. Every case below runs in this same folder and must leave
  // exactly this listing, so no case can disturb the next.
  const auto before = Listing();

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 65 marks an input of the wrong kind; the other statuses equal the number in the
  // message's "(Error N)". fake.zqk appears twice because the wording differs: a named decrypt
  // reports the version error, while a run without a command explains that the name and the
  // content disagree. Both end with 20.
  const Case cases[] = {
      {{"encrypt", "plain.zqk"}, 65, "plain.zqk: already encrypted"},
      {{"decrypt", "plain.txt"}, 65, "plain.txt: not an encrypted file"},
      {{"decrypt", "fake.zqk"}, 20, "\n  Crypto file version unknown/contains errors (Error 20)"},
      {{"fake.zqk"}, 20, "fake.zqk: the file is named .zqk but is not an encrypted file"},
      {{"encrypt", "empty.txt"}, 6, "empty.txt: Cannot process empty file (Error 6)"},
      {{"encrypt", "missing.txt"}, 4, "missing.txt: Source file not found (Error 4)"},
      {{"encrypt", "folder"}, 65, "folder: is a directory"},
      {{"encrypt", "pipe"}, 65, "pipe: not a regular file"},
      {{"verify", "plain.txt"}, 65, "plain.txt: not an encrypted file"},
  };
  for (const auto& c : cases) {
    const Outcome run = Keyed(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(Listing(), before) << c.message;
  }
}

// The same two failures are given in both orders, 65 for the plain file and 4 for the missing one,
// which shows that position decides and not the size of the number.
TEST_F(FileCommands, ExitStatusIsThatOfTheFirstInputThatFailed) {
  Write("plain.txt", "text");
  EXPECT_EQ(Keyed({"decrypt", "plain.txt", "missing.zqk"}).status, 65);
  EXPECT_EQ(Keyed({"decrypt", "missing.zqk", "plain.txt"}).status, 4);
  // The inputs that can be done still are.
  EXPECT_EQ(Keyed({"encrypt", "plain.txt", "missing.txt"}).status, 4);
  EXPECT_TRUE(Exists("plain.zqk"));
}

TEST_F(FileCommands, CheckTellsEachFilesKind) {
  Write("plain.txt", "text");
  Write("fake.zqk", "no banner");
  ASSERT_EQ(Keyed({"encrypt", "plain.txt"}).status, 0);
  // The same encrypted bytes under a plain-looking name: check must still call them encrypted, so
  // the extension alone cannot decide.
  fs::copy_file(Path("plain.zqk"), Path("renamed.dat"));

  const Outcome run = Tool({"check", "plain.txt", "plain.zqk", "fake.zqk", "renamed.dat"});
  // A bad version is an answer and not a failure of check, so fake.zqk leaves the status at 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "plain.txt: plain\nplain.zqk: encrypted\nfake.zqk: bad version\n"
            "renamed.dat: encrypted\n");
}

TEST_F(FileCommands, VerifyTellsWhetherEachFileWouldDecryptAndWritesNothing) {
  Write("a.txt", RandomBytes(20000, 3));
  ASSERT_EQ(Keyed({"encrypt", "--replace", "a.txt"}).status, 0);
  std::string damaged = Read("a.zqk");
  // Flips a single bit of the last byte and keeps the length, so the file is damaged without being
  // truncated.
  damaged.back() ^= 0x01;  // a trailer byte
  Write("damaged.zqk", damaged);
  const auto before = Listing();

  const Outcome run = Keyed({"verify", "a.zqk", "damaged.zqk"});
  EXPECT_EQ(run.status, 23);
  // Good files are reported on standard output and failures on standard error, so the damaged file
  // must not appear here.
  EXPECT_EQ(run.out, "a.zqk: OK\n");
  EXPECT_THAT(run.err, HasSubstr("damaged.zqk: wrong key or PCC, or the file is damaged\n"
                                 "  Failed decoding the file (Error 23)"));
  EXPECT_EQ(Listing(), before);
}

TEST_F(FileCommands, OutputOptionNamesOneFileOrADirectory) {
  Write("src/a.TXT", "A");
  Write("src/b", "B");
  Write("src/sub/c.md", "C");

  // With one input and no such folder, -o is the output's exact name, in both directions.
  ASSERT_EQ(Keyed({"encrypt", "-o", "exact.bin", "src/a.TXT"}).status, 0);
  ASSERT_EQ(Keyed({"decrypt", "-o", "exact.out", "exact.bin"}).status, 0);
  EXPECT_EQ(Read("exact.out"), "A") << "an exact name does not take the stored extension";

  // With several inputs the same option names a folder, which the run creates.
  ASSERT_EQ(Keyed({"encrypt", "-o", "several", "src/a.TXT", "src/b"}).status, 0);
  EXPECT_TRUE(Exists("several/a.zqk"));
  EXPECT_TRUE(Exists("several/b.zqk"));

  // A walk keeps the tree below the output folder, starting with the name of the folder walked:
  // src/sub/c.md goes to tree/src/sub/c.zqk, and walking tree in turn gives
  // back/tree/src/sub/c.md.
  ASSERT_EQ(Keyed({"encrypt", "-r", "-o", "tree", "src"}).status, 0);
  ASSERT_EQ(Keyed({"decrypt", "-r", "-o", "back", "tree"}).status, 0);
  EXPECT_EQ(Read("back/tree/src/a.txt"), "A");
  EXPECT_EQ(Read("back/tree/src/b"), "B");
  EXPECT_EQ(Read("back/tree/src/sub/c.md"), "C");
}

TEST_F(FileCommands, ExistingOutputIsReplacedOnlyWithForce) {
  Write("a.txt", "first");
  ASSERT_EQ(Keyed({"encrypt", "a.txt"}).status, 0);
  const std::string first = Read("a.zqk");
  Write("a.txt", "second");

  const Outcome refused = Keyed({"encrypt", "a.txt"});
  EXPECT_EQ(refused.status, 73);
  EXPECT_THAT(refused.err, HasSubstr("exists"));
  EXPECT_EQ(Read("a.zqk"), first);

  ASSERT_EQ(Keyed({"encrypt", "--force", "a.txt"}).status, 0);
  // Decrypts to a new name because a.txt still exists; reading "second" proves that the forced run
  // replaced the old output.
  ASSERT_EQ(Keyed({"decrypt", "-o", "out.txt", "a.zqk"}).status, 0);
  EXPECT_EQ(Read("out.txt"), "second");
}

TEST_F(FileCommands, ReplaceRemovesTheSourceOnlyOnceTheOutputIsComplete) {
  Write("a.txt", "content");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "a.txt"}).status, 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.zqk", "key"}));

  Write("wrong", kWrongKey);
  const Outcome failed = Tool({"decrypt", "--replace", "--key-file", "wrong", "a.zqk"});
  // A wrong key may surface as either error, so the test accepts both. What matters is the listing
  // after it: the source is still there and no a.txt was left behind.
  EXPECT_TRUE(failed.status == 22 || failed.status == 23) << failed.status;
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.zqk", "key", "wrong"}));

  ASSERT_EQ(Keyed({"decrypt", "--replace", "a.zqk"}).status, 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "key", "wrong"}));
  EXPECT_EQ(Read("a.txt"), "content");
}

TEST_F(FileCommands, RefusesARunThatWouldReplaceOrRemoveItsOwnInputs) {
  Write("d/x.txt", "old");
  ASSERT_EQ(Keyed({"encrypt", "d/x.txt"}).status, 0);  // d/x.zqk stores "txt"
  Write("d/x.txt", "new");
  const std::string encrypted = Read("d/x.zqk");

  // Each file's output is the other's input: x.txt would become x.zqk, and x.zqk would become
  // x.txt. With four jobs either could be overwritten or removed before it is read, and --force
  // and --replace would permit it, so the whole run has to be refused.
  const Outcome run = Keyed({"-r", "-j", "4", "--replace", "--force", "d"});
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"d/x.txt", "d/x.zqk", "key"}));
  EXPECT_EQ(Read("d/x.txt"), "new");
  EXPECT_EQ(Read("d/x.zqk"), encrypted);

  // Decrypting an encrypted file named like its own output.
  fs::rename(Path("d/x.zqk"), Path("y.txt"));
  // The file stores "txt", so decrypting y.txt leads to y.txt again. Not even --force may allow
  // that.
  const Outcome itself = Keyed({"decrypt", "--force", "--replace", "y.txt"});
  EXPECT_EQ(itself.status, 73);
  EXPECT_THAT(itself.err, HasSubstr("would replace the input itself"));
  EXPECT_EQ(Read("y.txt"), encrypted);

  // The same file reached twice, for two outputs: neither job may remove it.
  Write("e/z.txt", "zed");
  // The walk of e and the named file lead to different outputs, out/e/z.zqk and out/z.zqk, so the
  // outputs do not clash. The clash is in the source, which --replace would remove for one job
  // while the other may still need it.
  const Outcome twice = Keyed({"encrypt", "-r", "--replace", "-o", "out", "e", "e/z.txt"});
  EXPECT_EQ(twice.status, 73);
  EXPECT_THAT(twice.err, HasSubstr("read by another input"));
  EXPECT_EQ(Read("e/z.txt"), "zed");
  // The refusal comes before anything is written: not even the output folder is made.
  EXPECT_FALSE(Exists("out"));
}

TEST_F(FileCommands, ParallelRunGetsEveryFileRight) {
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) {
    // Lengths run from 1 byte for i = 0 to 38884 for i = 39, all different, so content that landed
    // in the wrong file cannot go unnoticed. The seed is i, which lets the check below make the
    // same bytes again instead of keeping them.
    Write(std::string("many/f").append(std::to_string(i)).append(".dat"),
          RandomBytes(1 + i * 997, i));
  }
  const Outcome encrypted = Keyed({"encrypt", "-r", "-j", "8", "--replace", "many"});
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  const Outcome decrypted = Keyed({"decrypt", "-r", "-j", "8", "-o", "back", "many"});
  ASSERT_EQ(decrypted.status, 0) << decrypted.err;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = std::string("f").append(std::to_string(i));
    EXPECT_FALSE(Exists("many/" + name + ".dat"));
    EXPECT_EQ(Read("back/many/" + name + ".dat"), RandomBytes(1 + i * 997, i)) << name;
  }
}

TEST_F(FileCommands, WalkSkipsLinksAndSpecialFiles) {
  Write("d/a.txt", "a");
  // The link's target is relative to d and exists, so it is skipped for being a link and not for
  // being broken.
  fs::create_symlink("a.txt", Path("d/link.txt"));
  ASSERT_EQ(mkfifo(Path("d/pipe").c_str(), 0600), 0);
  fs::create_directories(Path("d/empty"));
  const Outcome run = Keyed({"encrypt", "-r", "d"});
  EXPECT_EQ(run.status, 0) << run.err;
  // a.zqk is the only new file. The empty folder is missing here because the listing does not show
  // folders of their own.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"d/a.txt", "d/a.zqk", "d/link.txt", "d/pipe", "key"}));
  EXPECT_THAT(run.err, HasSubstr("d/link.txt: skipped (symbolic link)\n"));
  EXPECT_THAT(run.err, HasSubstr("d/empty: skipped (empty folder)\n"));
}

TEST_F(FileCommands, WalkSkipsFilesOfTheOtherKindNamedOnesStillFail) {
  Write("d/a.txt", "a");
  Write("d/b.txt", "b");
  Write("d/bb.txt", "bb");  // found after the file skipped
  ASSERT_EQ(Keyed({"encrypt", "--replace", "d/b.txt"}).status, 0);
  const Outcome encrypt = Keyed({"encrypt", "-r", "d"});
  EXPECT_EQ(encrypt.status, 0) << encrypt.err;
  EXPECT_THAT(encrypt.err, HasSubstr("d/b.zqk: skipped (already encrypted)"));
  EXPECT_THAT(encrypt.err, HasSubstr("1 file of the other kind skipped"));
  EXPECT_TRUE(Exists("d/a.zqk"));
  EXPECT_TRUE(Exists("d/bb.zqk"));

  // The walk is about to decrypt a.zqk and bb.zqk to these names, and existing outputs would be
  // refused. b.txt is already gone through --replace.
  fs::remove(Path("d/a.txt"));
  fs::remove(Path("d/bb.txt"));
  Write("d/c.txt", "c");
  const Outcome decrypt = Keyed({"decrypt", "-r", "d"});
  EXPECT_EQ(decrypt.status, 0) << decrypt.err;
  EXPECT_THAT(decrypt.err, HasSubstr("d/c.txt: skipped (not an encrypted file)"));
  EXPECT_EQ(Read("d/a.txt"), "a");
  EXPECT_EQ(Read("d/bb.txt"), "bb");
  // The folder now holds plain files beside the encrypted ones; verify's walk skips them too
  // instead of failing.
  EXPECT_EQ(Keyed({"verify", "-r", "d"}).status, 0);
  // The file that the walk skipped fails with 65 once it is named directly.
  EXPECT_EQ(Keyed({"decrypt", "d/c.txt"}).status, 65);
}

TEST_F(FileCommands, OutputNameEndingInASlashIsADirectory) {
  Write("note.txt", "note");
  // The folder does not exist yet and there is one input, so without the slash "fresh" would be
  // taken as the output's exact name.
  ASSERT_EQ(Keyed({"encrypt", "note.txt", "-o", "fresh/"}).status, 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"fresh/note.zqk", "key", "note.txt"}));
  ASSERT_EQ(Keyed({"decrypt", "fresh/note.zqk", "-o", "back/deeper/"}).status, 0);
  EXPECT_EQ(Read("back/deeper/note.txt"), "note");
  // The same with the folder and the output already there: --force replaces the file inside it.
  EXPECT_EQ(Keyed({"encrypt", "--force", "note.txt", "-o", "fresh/"}).status, 0);
}

TEST_F(FileCommands, FailuresSayWhatMostLikelyHappened) {
  Write("a.txt", RandomBytes(3000, 5));
  ASSERT_EQ(Keyed({"encrypt", "a.txt"}).status, 0);
  Write("wrong", kWrongKey);
  const Outcome wrong = Tool({"decrypt", "--key-file", "wrong", "a.zqk"});
  EXPECT_THAT(wrong.err, HasSubstr("a.zqk: wrong key or PCC, or the file is damaged\n  "));

  Write("banner.zqk", Read("a.zqk").substr(0, 29));
  Write("header.zqk", Read("a.zqk").substr(0, 45));
  Write("half.zqk", Read("a.zqk").substr(0, 1500));  // its block's lengths show the loss
  // The same cut file gives a different hint depending on the key: with the wrong one the loss
  // cannot be told from a bad key, while the loop below, with the right key, expects the
  // truncation to be named.
  EXPECT_THAT(Tool({"decrypt", "--key-file", "wrong", "half.zqk"}).err,
              HasSubstr("half.zqk: wrong key or PCC, or the file is damaged\n"));
  for (const char* cut : {"banner.zqk", "header.zqk", "half.zqk"}) {
    const Outcome run = Keyed({"decrypt", cut});
    EXPECT_TRUE(run.status == 22 || run.status == 23) << cut;
    EXPECT_THAT(run.err,
                HasSubstr(": the file ends too early (truncated); the key may be right\n  "))
        << cut;
  }
}

TEST_F(FileCommands, VerifyReportsInInputOrderAndJson) {
  std::vector<std::string> args{"verify", "-j", "4"};
  for (int i = 0; i < 12; ++i) {
    const std::string name = "f" + std::to_string(i);
    // Files 0, 3, 6 and 9 are large and the rest tiny, so with four jobs the small ones tend to
    // finish first. Reports printed as jobs end would then come out of order.
    Write(name, RandomBytes(i % 3 == 0 ? 200000 : 10, i));
    ASSERT_EQ(Keyed({"encrypt", "--replace", name}).status, 0);
    args.push_back(name + ".zqk");
  }
  Write("f5.zqk", Read("f5.zqk").substr(0, 29));
  const Outcome text = Keyed(args);
  EXPECT_EQ(text.status, 22);
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    // f5 was cut short above, so its report goes to standard error and leaves a gap in the output.
    if (i != 5) expected += "f" + std::to_string(i) + ".zqk: OK\n";
  }
  EXPECT_EQ(text.out, expected);
  EXPECT_THAT(text.err, HasSubstr("\n  File error: Subscript out of range (Error 22)"));

  args.push_back("--json");
  // In JSON the failure joins the others on standard output, at its own place in the input order.
  const Outcome json = Keyed(args);
  EXPECT_EQ(json.status, 22);
  EXPECT_THAT(json.out, StartsWith("{\"name\":\"f0.zqk\",\"result\":\"ok\",\"status\":0,"
                                   "\"message\":\"\"}\n{\"name\":\"f1.zqk\""));
  EXPECT_THAT(
      json.out,
      HasSubstr("{\"name\":\"f5.zqk\",\"result\":\"failed\",\"status\":22,"
                "\"message\":\"File error: Subscript out of range (Error 22)\","
                "\"hint\":\"the file ends too early (truncated); the key may be right\"}\n"));
  args.push_back("-q");
  const std::string quiet = Keyed(args).out;
  // With -q only the failure is left, so one line remains of twelve.
  EXPECT_EQ(std::count(quiet.begin(), quiet.end(), '\n'), 1) << quiet;
}

TEST_F(FileCommands, CheckFailsOnlyForInputsThatCannotBeRead) {
  Write("plain.txt", "text");
  // A quote in the name checks that JSON strings are escaped.
  Write("quote\"d", "text");
  const Outcome json = Tool({"check", "--json", "plain.txt", "missing", "quote\"d"});
  EXPECT_EQ(json.status, 4);
  EXPECT_EQ(json.out,
            "{\"name\":\"plain.txt\",\"kind\":\"plain\",\"status\":0,\"message\":\"\"}\n"
            "{\"name\":\"missing\",\"kind\":\"\",\"status\":4,"
            "\"message\":\"Source file not found (Error 4)\"}\n"
            "{\"name\":\"quote\\\"d\",\"kind\":\"plain\",\"status\":0,\"message\":\"\"}\n");
  EXPECT_EQ(Tool({"check", "-q", "plain.txt"}).out, "");
  // Root can read a file whatever its permission bits say, so this part would fail when run as
  // root.
  if (geteuid() != 0) {
    fs::permissions(Path("plain.txt"), fs::perms::none);
    EXPECT_EQ(Tool({"check", "plain.txt"}).status, 4);
  }
}

TEST_F(FileCommands, StoredExtensionUnfitForANameIsLeftOut) {
  // The extension holds a control character. Encrypting stores it, and decrypting has to drop it
  // from the name, so the output is plain "x".
  Write("x.a\x01", "payload");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "x.a\x01"}).status, 0);
  const Outcome run = Keyed({"decrypt", "x.zqk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("x"), "payload");
  // The message shows the character as the four visible characters \x01, not as the raw byte.
  EXPECT_THAT(run.err, HasSubstr("\"a\\x01\" cannot be part of a file name"));
}

}  // namespace
}  // namespace skarnel::cli_test
