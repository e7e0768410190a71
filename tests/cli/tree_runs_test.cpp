// Runs over trees as backups use them: outputs whose names would collide, empty files met on
// a walk, running again with --update, and files cut into volumes.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct CollisionCase {
  const char* what;
  std::vector<std::string> files;    // written under in/, each holding its own name
  std::vector<std::string> options;  // besides encrypt -r in -o enc
  std::vector<std::string> outputs;  // under enc/in, sorted
  bool noted;                        // the run says once that it named by whole names
};

void PrintTo(const CollisionCase& c, std::ostream* out) {
  *out << c.what;
}

class Collisions : public CliTest, public ::testing::WithParamInterface<CollisionCase> {
 protected:
  std::vector<std::string> Below(const std::string& dir) const {
    std::vector<std::string> names;
    for (const auto& name : Listing()) {
      if (name.starts_with(dir + "/")) names.push_back(name.substr(dir.size() + 1));
    }
    return names;
  }
};

// Each output takes a name of its own, and the tree comes back as it was.
TEST_P(Collisions, EveryOutputTakesANameOfItsOwnAndComesBack) {
  const CollisionCase& c = GetParam();
  for (const auto& name : c.files) Write("in/" + name, name);
  std::vector<std::string> args{"encrypt", "-r", "in", "-o", "enc"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Outcome encrypted = Keyed(args);
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(Below("enc/in"), c.outputs);
  const std::string note = "named after the whole name";
  if (c.noted) {
    const auto first = encrypted.err.find(note);
    ASSERT_NE(first, std::string::npos) << encrypted.err;
    EXPECT_EQ(encrypted.err.find(note, first + 1), std::string::npos) << "said once";
  } else {
    EXPECT_THAT(encrypted.err, Not(HasSubstr(note)));
  }

  const Outcome decrypted = Keyed({"decrypt", "-r", "enc", "-o", "back"});
  ASSERT_EQ(decrypted.status, 0) << decrypted.err;
  std::vector<std::string> files = c.files;
  std::sort(files.begin(), files.end());
  EXPECT_EQ(Below("back/enc/in"), files);
  for (const auto& name : c.files) EXPECT_EQ(Read("back/enc/in/" + name), name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Collisions,
    ::testing::Values(
        CollisionCase{"one stem, three files",
                      {"report.txt", "report.pdf", "report", "other.txt"},
                      {},
                      {"other.zqk", "report.pdf.zqk", "report.txt.zqk", "report.zqk"},
                      true},
        CollisionCase{"names apart stay short", {"a.txt", "b.txt"}, {}, {"a.zqk", "b.zqk"}, false},
        CollisionCase{"a whole name meets a short one",
                      {"a.txt.txt", "a.txt", "a.pdf"},
                      {},
                      {"a.pdf.zqk", "a.txt.txt.zqk", "a.txt.zqk"},
                      true},
        CollisionCase{"only within one folder",
                      {"x.txt", "x.md", "sub/x.txt"},
                      {},
                      {"sub/x.zqk", "x.md.zqk", "x.txt.zqk"},
                      true},
        CollisionCase{"--long-names for every file",
                      {"Report.TXT", "notes"},
                      {"--long-names"},
                      {"Report.TXT.zqk", "notes.zqk"},
                      false}));

using TreeRuns = CliTest;

TEST_F(TreeRuns, WholeNamesKeepTheExtensionsCaseAndTwoFoldersIntoOneAreRefused) {
  Write("Report.TXT", "shout");
  ASSERT_EQ(Keyed({"encrypt", "--long-names", "Report.TXT", "-o", "enc/"}).status, 0);
  ASSERT_EQ(Keyed({"decrypt", "enc/Report.TXT.zqk", "-o", "back/"}).status, 0);
  EXPECT_EQ(Read("back/Report.TXT"), "shout");

  // Two folders' r.txt into one: the whole names meet as well, so nothing is written.
  Write("x/r.txt", "x");
  Write("y/r.txt", "y");
  const Outcome run = Keyed({"encrypt", "x/r.txt", "y/r.txt", "-o", "out/"});
  EXPECT_EQ(run.status, 73);
  EXPECT_THAT(run.err, HasSubstr("also written by another input"));
  EXPECT_FALSE(Exists("out"));
}

// The component refuses an empty file (6); a walk lists it, counts it and goes on, while an
// empty file named on its own still fails with 6.
TEST_F(TreeRuns, EmptyFilesOnAWalkAreSkippedANamedOneFails) {
  Write("tree/a.txt", "a");
  Write("tree/sub/empty.txt", "");
  Write("tree/zero", "");
  const Outcome run = Keyed({"encrypt", "-r", "tree", "-o", "vault/"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("tree/sub/empty.txt: skipped: empty, nothing to encrypt\n"));
  EXPECT_THAT(run.err, HasSubstr("tree/zero: skipped: empty, nothing to encrypt\n"));
  EXPECT_THAT(run.err, HasSubstr("skarnel: 2 empty files skipped\n"));
  EXPECT_TRUE(Exists("vault/tree/a.zqk"));
  EXPECT_FALSE(Exists("vault/tree/zero.zqk"));
  EXPECT_FALSE(Exists("vault/tree/sub"));

  const Outcome decrypt = Keyed({"decrypt", "-r", "tree"});
  EXPECT_THAT(decrypt.err, HasSubstr("tree/zero: skipped: empty, nothing to decrypt\n"));

  const Outcome named = Keyed({"encrypt", "tree/zero"});
  EXPECT_EQ(named.status, 6);
  EXPECT_THAT(named.err, HasSubstr("tree/zero: Cannot process empty file (Error 6)"));
  // Named beside a walk, it still fails the run.
  EXPECT_EQ(Keyed({"encrypt", "-r", "--force", "tree", "tree/zero", "-o", "vault/"}).status, 6);
}

TEST_F(TreeRuns, UpdateSkipsOutputsNotOlderThanTheirInputs) {
  Write("tree/a.txt", "a");
  Write("tree/b.txt", "b");
  Write("tree/c.txt", "c");
  ASSERT_EQ(Keyed({"encrypt", "-r", "tree", "-o", "vault/"}).status, 0);
  const std::string b_before = Read("vault/tree/b.zqk");

  const Outcome again = Keyed({"encrypt", "-r", "--update", "tree", "-o", "vault/"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(again.err, HasSubstr("skarnel: 3 files up to date, skipped (--update)"));
  EXPECT_THAT(again.err, Not(HasSubstr("encrypted to")));

  // A changed input is newer than its output, which is replaced; a new one is written.
  Write("tree/a.txt", "a, changed");
  fs::last_write_time(Path("tree/a.txt"),
                      fs::last_write_time(Path("vault/tree/a.zqk")) + std::chrono::seconds(5));
  Write("tree/d.txt", "d");
  const Outcome changed = Keyed({"encrypt", "-r", "-u", "tree", "-o", "vault/"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_THAT(changed.err, HasSubstr("tree/a.txt: encrypted to vault/tree/a.zqk"));
  EXPECT_THAT(changed.err, HasSubstr("tree/d.txt: encrypted to vault/tree/d.zqk"));
  EXPECT_THAT(changed.err, HasSubstr("skarnel: 2 files up to date, skipped (--update)"));
  EXPECT_EQ(Read("vault/tree/b.zqk"), b_before);

  // Without --update the outputs are refused as before; decryption updates alike.
  const Outcome refused = Keyed({"encrypt", "-r", "tree", "-o", "vault/"});
  EXPECT_EQ(refused.status, 73);
  EXPECT_THAT(refused.err, HasSubstr("exists (use --force to replace it)"));
  ASSERT_EQ(Keyed({"decrypt", "-r", "vault", "-o", "back/"}).status, 0);
  EXPECT_EQ(Read("back/vault/tree/a.txt"), "a, changed");
  const Outcome back = Keyed({"decrypt", "-r", "-u", "vault", "-o", "back/"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_THAT(back.err, HasSubstr("skarnel: 4 files up to date, skipped (--update)"));
}

TEST_F(TreeRuns, VolumesJoinBackFromTheFirstAndAnIncompleteSetIsRefused) {
  const std::string big = RandomBytes(250'000, 11);
  Write("big.bin", big);
  const Outcome cut = Keyed({"encrypt", "--volume-size", "100k", "big.bin", "-o", "vault/"});
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_THAT(cut.err, HasSubstr("big.bin: encrypted to 3 volumes, vault/big.bin.001.zqk to "
                                 "vault/big.bin.003.zqk"));
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"big.bin", "key", "vault/big.bin.001.zqk",
                                      "vault/big.bin.002.zqk", "vault/big.bin.003.zqk"}));

  const Outcome again =
      Keyed({"encrypt", "-u", "--volume-size", "100k", "big.bin", "-o", "vault/"});
  EXPECT_THAT(again.err, HasSubstr("skarnel: 1 file up to date, skipped (--update)"));

  // From its first volume, or with all of them on a walk: one file, as it was.
  const Outcome first = Keyed({"decrypt", "vault/big.bin.001.zqk", "-o", "back/"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(Read("back/big.bin") == big);
  const Outcome all = Keyed({"decrypt", "-r", "vault", "-o", "walked/"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_TRUE(Read("walked/vault/big.bin") == big);
  EXPECT_FALSE(Exists("walked/vault/big.bin.002"));
  // A later volume alone is its piece, as any reader decrypts it ("100k" is 102,400 bytes).
  const Outcome alone = Keyed({"decrypt", "vault/big.bin.003.zqk", "-o", "piece/"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_THAT(alone.err, HasSubstr("volume 3 of 3, decrypted alone into its piece"));
  EXPECT_TRUE(Read("piece/big.bin.003") == big.substr(2 * 102'400));

  // A gap, then a volume of another set in its place: nothing is written.
  ASSERT_EQ(Keyed({"encrypt", "--volume-size", "100k", "big.bin", "-o", "other/"}).status, 0);
  fs::remove(Path("vault/big.bin.002.zqk"));
  const Outcome gap = Keyed({"decrypt", "vault/big.bin.001.zqk", "-o", "gap/"});
  EXPECT_EQ(gap.status, 65);
  EXPECT_THAT(gap.err, HasSubstr("volume 2 of 3 is missing (big.bin.002.zqk)"));
  fs::copy_file(Path("other/big.bin.002.zqk"), Path("vault/big.bin.002.zqk"));
  const Outcome foreign = Keyed({"decrypt", "-r", "vault", "-o", "gap/"});
  EXPECT_EQ(foreign.status, 65);
  EXPECT_THAT(foreign.err, HasSubstr("big.bin.002.zqk is not volume 2 of 3 of this set"));
  EXPECT_FALSE(Exists("gap"));

  // --replace removes the source once every volume is in place.
  ASSERT_EQ(Keyed({"encrypt", "--replace", "--volume-size", "100k", "big.bin"}).status, 0);
  EXPECT_FALSE(Exists("big.bin"));
  EXPECT_TRUE(Exists("big.bin.003.zqk"));
}

}  // namespace
}  // namespace skarnel::cli_test
