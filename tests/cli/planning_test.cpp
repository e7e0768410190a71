// Planning a run over many files with several jobs: the jobs start while the run is still
// being planned, yet what planning refuses writes nothing, leaves nothing behind, and is
// told in input order before anything the jobs do.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "skarnel/clsDecryption.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;

using Planning = CliTest;

std::string Numbered(int i) {
  return std::string(i < 10 ? "many/f0" : "many/f").append(std::to_string(i));
}

TEST_F(Planning, LateRefusalsWriteNothingAndAreToldInOrderBeforeTheRun) {
  constexpr int kFiles = 70;  // enough for the directory to be listed once, not searched
  std::vector<std::string> listing = {"key"};
  for (int i = 0; i < kFiles; ++i) {
    Write(Numbered(i) + ".txt", RandomBytes(1 + i * 1499, i));
    listing.push_back(Numbered(i) + ".txt");
    listing.push_back(Numbered(i) + ".zqk");
  }
  // The last input has an extension that cannot be stored exactly: naming notes it.
  Write("many/u.\xD0\xB6", "zhe");
  listing.push_back("many/u.\xD0\xB6");
  listing.push_back("many/u.zqk");
  // Two outputs exist already, one of them for an input near the end of the run.
  Write("many/f07.zqk", "kept seven");
  Write("many/f33.zqk", "kept thirty-three");
  std::sort(listing.begin(), listing.end());

  const Outcome run = Keyed({"encrypt", "-r", "-j", "8", "many"});
  EXPECT_EQ(run.status, 73);
  EXPECT_EQ(Read("many/f07.zqk"), "kept seven");
  EXPECT_EQ(Read("many/f33.zqk"), "kept thirty-three");
  EXPECT_EQ(Listing(), listing) << "every other input is encrypted, and no temporary file is left";

  const auto note = run.err.find("cannot be stored exactly");
  const auto seven = run.err.find("many/f07.zqk exists");
  const auto thirty_three = run.err.find("many/f33.zqk exists");
  const auto first_done = run.err.find("encrypted to");
  ASSERT_NE(thirty_three, std::string::npos) << run.err;
  ASSERT_NE(first_done, std::string::npos) << run.err;
  EXPECT_LT(note, seven) << run.err;
  EXPECT_LT(seven, thirty_three) << run.err;
  EXPECT_LT(thirty_three, first_done) << run.err;

  for (int i = 0; i < kFiles; i += 13) {
    if (i == 7 || i == 33) continue;
    ASSERT_EQ(Keyed({"decrypt", "-o", "back.txt", "--force", Numbered(i) + ".zqk"}).status, 0);
    EXPECT_EQ(Read("back.txt"), RandomBytes(1 + i * 1499, i)) << i;
  }
}

TEST_F(Planning, ManyOperandsAreExaminedSideBySideAndReportedInOrder) {
  std::vector<std::string> args = {"encrypt", "-j", "8"};
  for (int i = 0; i < 200; ++i) {
    args.push_back(Numbered(i) + ".txt");
    if (i != 60 && i != 150) Write(args.back(), "file " + std::to_string(i));
  }
  fs::create_directory(Path(Numbered(150) + ".txt"));
  Write("many/f99.txt", "");

  const Outcome run = Keyed(args);
  EXPECT_EQ(run.status, 4) << "the first input that failed decides";
  const auto missing = run.err.find("many/f60.txt: Source file not found (Error 4)");
  const auto empty = run.err.find("many/f99.txt: Cannot process empty file (Error 6)");
  const auto folder = run.err.find("many/f150.txt: is a directory");
  ASSERT_NE(folder, std::string::npos) << run.err;
  EXPECT_LT(missing, empty);
  EXPECT_LT(empty, folder);
  EXPECT_TRUE(Exists("many/f00.zqk"));
  EXPECT_TRUE(Exists("many/f199.zqk"));
  EXPECT_FALSE(Exists("many/f99.zqk"));
}

TEST_F(Planning, AnInputNamedTwiceIsKeptInALargeRun) {
  std::vector<std::string> args = {"encrypt", "--replace", "-j", "8"};
  for (int i = 0; i < 70; ++i) {
    args.push_back(Numbered(i) + ".txt");
    Write(args.back(), "file " + std::to_string(i));
  }
  fs::create_symlink("f03.txt", Path("many/link.txt"));
  args.push_back("many/link.txt");

  const Outcome run = Keyed(args);
  EXPECT_EQ(run.status, 73);
  EXPECT_THAT(run.err, HasSubstr("many/f03.txt: read by another input of this run"));
  EXPECT_THAT(run.err, HasSubstr("many/link.txt: read by another input of this run"));
  EXPECT_EQ(Read("many/f03.txt"), "file 3");
  EXPECT_FALSE(Exists("many/f03.zqk"));
  EXPECT_FALSE(Exists("many/f04.txt"));
  EXPECT_TRUE(Exists("many/f04.zqk"));
}

TEST_F(Planning, ConflictsAreFoundThroughLinkedDirectories) {
  Write("d/x.txt", "ex");
  fs::create_directory_symlink("d", Path("e"));
  const auto before = Listing();

  // Two names for one file: both outputs are d/x.zqk.
  const Outcome run = Keyed({"encrypt", "-j", "2", "d/x.txt", "e/x.txt"});
  EXPECT_EQ(run.status, 73);
  EXPECT_THAT(run.err, HasSubstr("d/x.txt: the output d/x.zqk is also written by another input"));
  EXPECT_THAT(run.err, HasSubstr("e/x.txt: the output e/x.zqk is also written by another input"));
  EXPECT_EQ(Listing(), before);

  // An output directory that is the input's own, under another name.
  ASSERT_EQ(Keyed({"encrypt", "d/x.txt"}).status, 0);
  fs::rename(Path("d/x.zqk"), Path("d/y.txt"));  // stores "txt": decrypts to y.txt
  const std::string encrypted = Read("d/y.txt");
  const Outcome itself = Keyed({"decrypt", "--force", "-o", "e/", "d/y.txt"});
  EXPECT_EQ(itself.status, 73);
  EXPECT_THAT(itself.err, HasSubstr("would replace the input itself"));
  EXPECT_EQ(Read("d/y.txt"), encrypted);
}

TEST_F(Planning, ReadsAStoredExtensionFarIntoTheHeader) {
  std::vector<std::uint8_t> file = {'p', 'a', 'y', 'l', 'o', 'a', 'd'};
  String extension;
  for (int i = 0; i < 1000; ++i) extension += u"a/";  // cannot be part of a name
  clsDecryption obj;
  ASSERT_EQ(obj.EncryptContent(file, extension, String(kKey, kKey + sizeof kKey - 1), String()), 0);
  Write("long.zqk", std::string(file.begin(), file.end()));

  const Outcome run = Keyed({"decrypt", "long.zqk"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("long"), "payload");
  EXPECT_THAT(run.err, HasSubstr("cannot be part of a file name; written without it"));
}

}  // namespace
}  // namespace skarnel::cli_test
