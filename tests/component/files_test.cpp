// The file job and KesmoFile over the table of tricky names: planning names and refuses each
// file, running, committing and removing the source do what the job says, and KesmoFile,
// with the target equal to the source, names alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/naming_cases.hpp"
#include "skarnel/files.hpp"
#include "skarnel/status.hpp"
#include "skarnel/utf8.hpp"

namespace fs = std::filesystem;

namespace skarnel {
namespace {

using naming_cases::Case;
using naming_cases::Kind;

const String kKey = u"Naming key 7!";

class FileJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("file_job_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Make(const Case& c) const {
    Write(c.name, naming_cases::FileBytes(c, kKey));
    if (c.taken && c.output != std::string(c.name)) {
      const std::string taken = naming_cases::kTakenContent;
      Write(c.output, {taken.begin(), taken.end()});
    }
    return dir_ / c.name;
  }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The content that came out of a run of `c`: decrypted again when it was encrypted.
  std::vector<std::uint8_t> Content(const Case& c) const {
    std::vector<std::uint8_t> bytes = Read(c.output);
    if (c.kind == Kind::kPlain) {
      String extension;
      EXPECT_EQ(clsDecryption().DecryptContent(bytes, extension, kKey, String()), 0) << c.name;
    }
    return bytes;
  }

  fs::path dir_;
};

TEST_F(FileJobTest, NamesAndRefusesEveryTrickyNameAsTheHostsDo) {
  for (const Case& c : naming_cases::kCases) {
    SCOPED_TRACE(c.name);
    if (naming_cases::IsPathHere(c)) continue;
    const fs::path source = Make(c);
    const std::vector<std::uint8_t> before = c.taken ? Read(c.output) : std::vector<std::uint8_t>();
    FileJob job = FileJob::Plan(source, kKey, String());
    if (c.status != 0) {
      EXPECT_EQ(job.planned().status, c.status);
      EXPECT_EQ(job.planned().message, StatusMessage(c.status));
      continue;
    }
    ASSERT_TRUE(job.planned());
    EXPECT_EQ(job.action(), c.kind == Kind::kPlain ? FileAction::kEncrypt : FileAction::kDecrypt);
    EXPECT_EQ(job.output(), dir_ / c.output);
    EXPECT_EQ(job.OutputTaken(), c.taken);
    EXPECT_EQ(job.OutputIsSource(), c.output == std::string(c.name));
    if (c.taken) {
      // Refused at once, before anything is written; the taken file stays.
      clsDecryption obj;
      const FileResult run = job.Run(obj, kKey, String(), ExistingOutput::kRefuse);
      EXPECT_EQ(run.problem, FileProblem::kOutputTaken);
      EXPECT_EQ(Read(c.output), before);
      continue;
    }
    clsDecryption obj;
    ASSERT_TRUE(job.Run(obj, kKey, String(), ExistingOutput::kRefuse));
    EXPECT_FALSE(fs::exists(dir_ / c.output)) << "shown before the commit";
    ASSERT_TRUE(job.Commit());
    EXPECT_EQ(Content(c), naming_cases::PlainContent());
    ASSERT_TRUE(job.RemoveSource());
    EXPECT_FALSE(fs::exists(source));
  }
}

TEST_F(FileJobTest, KesmoFileInPlaceNamesAsTheJobDoes) {
  for (const Case& c : naming_cases::kCases) {
    SCOPED_TRACE(c.name);
    if (naming_cases::IsPathHere(c)) continue;
    const fs::path source = Make(c);
    const String name = source.u16string();
    clsDecryption obj;
    const String written = obj.KesmoFile(name, name, kKey, String());
    EXPECT_EQ(obj.KesmoReturnValue(), c.status);
    if (c.status != 0) {
      EXPECT_EQ(written, name);
      EXPECT_TRUE(fs::exists(source));
      continue;
    }
    // KesmoFile replaces a taken output, as the component always has, and removes the source
    // unless the output took its place.
    EXPECT_EQ(written, (dir_ / c.output).u16string());
    EXPECT_EQ(Content(c), naming_cases::PlainContent());
    EXPECT_EQ(fs::exists(source), c.output == std::string(c.name));
  }
}

// What happens between the steps: a file that takes the output's name meanwhile, a source
// that changes before it would be removed, a replaced header.
TEST_F(FileJobTest, RefusesWhatChangedBetweenItsSteps) {
  const Case plain = naming_cases::kCases[3];  // notes
  const fs::path source = Make(plain);
  clsDecryption obj;
  {
    FileJob job = FileJob::Plan(source, kKey, String());
    ASSERT_TRUE(job.Run(obj, kKey, String(), ExistingOutput::kRefuse));
    Write(plain.output, {1, 2, 3});
    const FileResult put = job.Commit();
    EXPECT_EQ(put.problem, FileProblem::kOutputTaken);
    EXPECT_EQ(put.status, status::kEncryptFileError);
    EXPECT_EQ(Read(plain.output), (std::vector<std::uint8_t>{1, 2, 3}));
    fs::remove(dir_ / plain.output);
  }
  {
    FileJob job = FileJob::Plan(source, kKey, String());
    ASSERT_TRUE(job.RunAndCommit(obj, kKey, String(), ExistingOutput::kRefuse));
    Write(plain.name, {4, 5, 6, 7});
    EXPECT_EQ(job.RemoveSource().problem, FileProblem::kSourceChanged);
    EXPECT_TRUE(fs::exists(source));
  }
  {
    const Case encrypted = naming_cases::kCases[7];  // renamed.bin storing "txt"
    FileJob job = FileJob::Plan(Make(encrypted), kKey, String());
    ASSERT_EQ(job.output(), dir_ / "renamed.txt");
    Case other = encrypted;
    other.stored = u"md";
    Write(encrypted.name, naming_cases::FileBytes(other, kKey));
    EXPECT_EQ(job.Run(obj, kKey, String(), ExistingOutput::kRefuse).problem,
              FileProblem::kHeaderChanged);
    EXPECT_FALSE(fs::exists(dir_ / "renamed.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "renamed.md"));
  }
}

TEST_F(FileJobTest, PlansIntoAFolderAndRefusesWhatIsNoFile) {
  const Case& plain = naming_cases::FirstPlainName();
  const fs::path source = Make(plain);
  const FileJob into = FileJob::Plan(source, kKey, String(), dir_ / "out");
  EXPECT_EQ(into.output(), dir_ / "out" / plain.output);
  EXPECT_EQ(FileJob::Plan(dir_, kKey, String()).planned().problem, FileProblem::kNotAFile);
  EXPECT_EQ(FileJob::Plan(dir_ / "missing", kKey, String()).planned().status,
            status::kSourceNotFound);
  // A wrong key garbles the header (the output may go unnamed); the run says why.
  const fs::path encrypted = Make(naming_cases::kCases[7]);
  FileJob wrong = FileJob::Plan(encrypted, u"Another key 9?", String());
  ASSERT_TRUE(wrong.planned());
  clsDecryption obj;
  const FileResult run = wrong.Run(obj, u"Another key 9?", String(), ExistingOutput::kRefuse);
  EXPECT_EQ(run.status, obj.KesmoReturnValue());
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.message, obj.KesmoReturnString());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Outputs that would take one name are named after their whole names, and come back under
// the whole name with any reader of the format: the tool, the desktop and KesmoFile.
TEST_F(FileJobTest, KeepsTheOutputsOfARunApartByWholeNames) {
  struct Apart {
    std::vector<std::string> sources;
    std::vector<OutputNaming> namings;
  };
  constexpr auto kShort = OutputNaming::kShort;
  constexpr auto kWhole = OutputNaming::kWholeName;
  const Apart cases[] = {
      {{"report.txt", "report.pdf", "report"}, {kWhole, kWhole, kWhole}},
      {{"a.txt", "b.txt", "c"}, {kShort, kShort, kShort}},
      // a.txt.zqk, the whole name of a.txt, is the short name of a.txt.txt.
      {{"a.txt.txt", "a.txt", "a.pdf"}, {kWhole, kWhole, kWhole}},
      {{"x/r.txt", "y/r.pdf", "./x/r.md"}, {kWhole, kShort, kWhole}},
  };
  for (const Apart& c : cases) {
    SCOPED_TRACE(c.sources.front());
    const std::vector<fs::path> sources(c.sources.begin(), c.sources.end());
    EXPECT_EQ(NamingsApart(sources, std::vector<fs::path>(sources.size())), c.namings);
  }
  // One output folder for two folders' files.
  const std::vector<fs::path> sources{"x/r.txt", "y/r.pdf"};
  EXPECT_EQ(NamingsApart(sources, std::vector<fs::path>(2, "out")),
            (std::vector<OutputNaming>{kWhole, kWhole}));

  const Case& plain = naming_cases::FirstPlainName();
  const fs::path source = Make(plain);
  clsDecryption obj;
  FileJob job = FileJob::Plan(source, kKey, String(), dir_ / "enc", OutputNaming::kWholeName);
  EXPECT_EQ(job.output(), dir_ / "enc" / (std::string(plain.name) + ".zqk"));
  EXPECT_EQ(job.extension(), String());
  fs::create_directory(dir_ / "enc");
  ASSERT_TRUE(job.RunAndCommit(obj, kKey, String(), ExistingOutput::kRefuse));
  const FileJob back = FileJob::Plan(job.output(), kKey, String());
  EXPECT_EQ(back.output(), dir_ / "enc" / plain.name);
  const String name = job.output().u16string();
  EXPECT_EQ(obj.KesmoFile(name, name, kKey, String()), (dir_ / "enc" / plain.name).u16string());
}

TEST_F(FileJobTest, AnOutputNotOlderThanItsSourceIsUpToDate) {
  const Case plain = naming_cases::kCases[3];  // notes
  const fs::path source = Make(plain);
  clsDecryption obj;
  EXPECT_FALSE(FileJob::Plan(source, kKey, String()).OutputUpToDate()) << "no output yet";
  ASSERT_TRUE(FileJob::Plan(source, kKey, String())
                  .RunAndCommit(obj, kKey, String(), ExistingOutput::kRefuse));
  EXPECT_TRUE(FileJob::Plan(source, kKey, String()).OutputUpToDate())
      << "it took the source's time";
  const auto then = fs::last_write_time(source);
  fs::last_write_time(source, then + std::chrono::seconds(1));
  EXPECT_FALSE(FileJob::Plan(source, kKey, String()).OutputUpToDate()) << "the source is newer";
  fs::last_write_time(dir_ / plain.output, then + std::chrono::seconds(2));
  EXPECT_TRUE(FileJob::Plan(source, kKey, String()).OutputUpToDate());
  // Only a regular file is up to date.
  fs::remove(dir_ / plain.output);
  fs::create_directory(dir_ / plain.output);
  EXPECT_FALSE(FileJob::Plan(source, kKey, String()).OutputUpToDate());
}

// What was read of a stream can no longer fit once its entropy alone needs more bits than a
// file holds: just past 2^28 bytes for data that does not compress, never for data that does.
TEST(ContentBound, TellsWhenWhatWasReadCanNoLongerFit) {
  std::vector<std::uint8_t> random(1 << 20);
  std::uint32_t x = 7;
  for (auto& b : random) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
  ContentBound bound;
  for (int mib = 0; mib < 256; ++mib) bound.Add(random);
  EXPECT_FALSE(bound.TooLarge()) << "256 MiB always fit";
  for (int mib = 0; mib < 3 && !bound.TooLarge(); ++mib) bound.Add(random);
  EXPECT_TRUE(bound.TooLarge());

  const std::vector<std::uint8_t> text(1 << 20, 'a');
  ContentBound compressible;
  for (int mib = 0; mib < 300; ++mib) compressible.Add(text);
  EXPECT_FALSE(compressible.TooLarge());
}

// A file cut into volumes: each a standard encrypted file that any reader decrypts into its
// numbered piece, the pieces joined are the file, and the first volume decrypts the whole set
// back into one file, refusing a set with a gap or a volume of another set.
TEST_F(FileJobTest, CutsIntoVolumesThatJoinBackAndRefusesAnIncompleteSet) {
  std::vector<std::uint8_t> big(250'000);
  std::uint32_t x = 1;
  for (auto& b : big) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
  Write("big.bin", big);
  clsDecryption obj;
  auto cut = [&](const std::string& folder) {
    FileJob whole = FileJob::Plan(dir_ / "big.bin", kKey, String());
    std::vector<FileJob> volumes = whole.CutIntoVolumes(100'000, dir_ / folder);
    fs::create_directories(dir_ / folder);
    for (FileJob& v : volumes) {
      EXPECT_TRUE(v.RunAndCommit(obj, kKey, String(), ExistingOutput::kRefuse)) << v.output();
    }
    return volumes;
  };
  const std::vector<FileJob> volumes = cut("vol");
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_EQ(volumes[2].output(), dir_ / "vol" / "big.bin.003.zqk");
  EXPECT_EQ(volumes[1].volume()->index, 2u);
  EXPECT_EQ(volumes[1].volume()->count, 3u);

  // Any reader: each volume alone is its piece; KesmoFile in place names it so too.
  std::vector<std::uint8_t> joined;
  for (const char* name : {"big.bin.001.zqk", "big.bin.002.zqk", "big.bin.003.zqk"}) {
    std::vector<std::uint8_t> bytes = Read(std::string("vol/") + name);
    String extension = u"?";
    ASSERT_EQ(clsDecryption().DecryptContent(bytes, extension, kKey, String()), 0) << name;
    EXPECT_EQ(extension, String());
    joined.insert(joined.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(joined, big);

  FileJob first = FileJob::Plan(dir_ / "vol" / "big.bin.001.zqk", kKey, String());
  ASSERT_EQ(first.output(), dir_ / "vol" / "big.bin.001");
  ASSERT_TRUE(first.JoinVolumes(kKey, String(), dir_ / "back"));
  EXPECT_EQ(first.output(), dir_ / "back" / "big.bin");
  EXPECT_EQ(first.Sources().size(), 3u);
  fs::create_directories(dir_ / "back");
  ASSERT_TRUE(first.Run(obj, kKey, String(), ExistingOutput::kRefuse));
  EXPECT_FALSE(fs::exists(dir_ / "back" / "big.bin")) << "shown before the commit";
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(Read("back/big.bin"), big);

  // A gap, and a volume of another set in its place: refused before anything is written.
  const std::vector<FileJob> other = cut("other");
  fs::remove(dir_ / "vol" / "big.bin.002.zqk");
  FileJob gap = FileJob::Plan(dir_ / "vol" / "big.bin.001.zqk", kKey, String());
  const FileResult missing = gap.JoinVolumes(kKey, String());
  EXPECT_EQ(missing.problem, FileProblem::kIncompleteSet);
  EXPECT_EQ(missing.message, u"volume 2 of 3 is missing (big.bin.002.zqk)");
  fs::copy_file(dir_ / "other" / "big.bin.002.zqk", dir_ / "vol" / "big.bin.002.zqk");
  FileJob foreign = FileJob::Plan(dir_ / "vol" / "big.bin.001.zqk", kKey, String());
  EXPECT_EQ(foreign.JoinVolumes(kKey, String()).message,
            u"big.bin.002.zqk is not volume 2 of 3 of this set");
  EXPECT_EQ(foreign.output(), dir_ / "vol" / "big.bin.001");
  // An ordinary encrypted file holds no volume record.
  EXPECT_FALSE(FileJob::Plan(Make(naming_cases::kCases[7]), kKey, String()).volume());
}

// A stream cut as it arrives: every volume but the last records the count as not known, and
// the first follows the numbers to the last when it joins the set. A set without its last
// volume or with a volume of another set is refused; nothing shows before Commit, and a
// stream that ends within its first volume is one ordinary file.
TEST_F(FileJobTest, StreamVolumesJoinBackFollowingTheirNumbersToTheLast) {
  std::vector<std::uint8_t> big(250'000);
  std::uint32_t x = 7;
  for (auto& b : big) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 24);
  clsDecryption obj;
  const auto write = [&](const std::string& folder, std::span<const std::uint8_t> content) {
    fs::create_directories(dir_ / folder);
    StreamVolumes volumes(dir_ / folder / "stdin");
    for (std::size_t at = 0;; at += 100'000) {
      const std::size_t n = std::min<std::size_t>(100'000, content.size() - at);
      const bool last = at + n == content.size();
      EXPECT_TRUE(
          volumes.Add(obj, content.subspan(at, n), last, kKey, String(), ExistingOutput::kRefuse));
      if (last) return volumes;
    }
  };
  StreamVolumes set = write("vol", big);
  const std::vector<fs::path> names = set.Outputs();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], dir_ / "vol" / "stdin.003.zqk");
  EXPECT_FALSE(fs::exists(names[0])) << "shown before the commit";
  ASSERT_TRUE(set.Commit());
  std::vector<Volume> records;
  for (const fs::path& name : names)
    records.push_back(*FileJob::Plan(name, kKey, String()).volume());
  EXPECT_EQ(records[0].count, 0u);
  EXPECT_EQ(records[1], (Volume{records[0].set, 2, 0}));
  EXPECT_EQ(records[2], (Volume{records[0].set, 3, 3}));

  FileJob first = FileJob::Plan(names[0], kKey, String());
  ASSERT_TRUE(first.JoinVolumes(kKey, String(), dir_ / "back"));
  EXPECT_EQ(first.Sources(), names);
  fs::create_directories(dir_ / "back");
  ASSERT_TRUE(first.RunAndCommit(obj, kKey, String(), ExistingOutput::kRefuse));
  EXPECT_EQ(Read("back/stdin"), big);

  // Refused before anything is written: the last volume missing, then one of another set.
  fs::rename(names[2], dir_ / "stdin.003.zqk");
  EXPECT_EQ(FileJob::Plan(names[0], kKey, String()).JoinVolumes(kKey, String()).message,
            u"volume 3 is missing (stdin.003.zqk); volume 2 is not the last of its set");
  fs::rename(dir_ / "stdin.003.zqk", names[2]);
  StreamVolumes other = write("other", big);
  ASSERT_TRUE(other.Commit());
  fs::remove(names[1]);
  fs::copy_file(other.Outputs()[1], names[1]);
  const FileResult foreign = FileJob::Plan(names[0], kKey, String()).JoinVolumes(kKey, String());
  EXPECT_EQ(foreign.problem, FileProblem::kIncompleteSet);
  EXPECT_EQ(foreign.message, u"stdin.002.zqk is not volume 2 of this set");

  // Within one volume: one ordinary file, which decrypts to the set's name.
  StreamVolumes alone = write("alone", std::span(big).first(1000));
  ASSERT_TRUE(alone.Commit());
  ASSERT_EQ(alone.Outputs(), std::vector<fs::path>{dir_ / "alone" / "stdin.zqk"});
  const FileJob one = FileJob::Plan(dir_ / "alone" / "stdin.zqk", kKey, String());
  EXPECT_FALSE(one.volume());
  EXPECT_EQ(one.output(), dir_ / "alone" / "stdin");

  // Never committed: nothing left.
  { write("dropped", big); }
  EXPECT_TRUE(fs::is_empty(dir_ / "dropped"));
}

}  // namespace
}  // namespace skarnel
