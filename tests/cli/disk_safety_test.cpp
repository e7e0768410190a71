// What a run leaves on disk: nothing of an output when it is killed, outputs with their
// sources' permissions and times, and sources removed only when the output holds them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;

class DiskSafety : public CliTest {
 protected:
  // Whether the file system of the directory can hold files without a name.
  bool HasUnnamedFiles() const {
    const int fd = open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
  }

  struct stat StatOf(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0) << name;
    return st;
  }
};

// Whether `pid` has ended (and waits to be reaped).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto state = line.rfind(')');
  return state == std::string::npos || line.compare(state, 3, ") Z") == 0;
}

// The descriptor through which `pid` writes a new file in `dir`, once it holds some bytes:
// any open file there other than `known` ones.
std::optional<fs::path> OutputBeingWritten(pid_t pid, const fs::path& dir,
                                           const std::vector<std::string>& known) {
  std::error_code error;
  fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  EXPECT_FALSE(error) << "the tool's descriptors cannot be listed: " << error.message();
  for (const auto& fd : fds) {
    const fs::path target = fs::read_symlink(fd.path(), error);
    if (error || target.parent_path() != dir) continue;
    if (std::find(known.begin(), known.end(), target.filename().native()) != known.end()) continue;
    struct stat st {};
    if (stat(fd.path().c_str(), &st) == 0 && st.st_size > 0) return fd.path();
  }
  return std::nullopt;
}

TEST_F(DiskSafety, KilledDecryptionLeavesNoPlaintext) {
  Write("big.bin", RandomBytes(kLarge, 5));
  ASSERT_EQ(Keyed({"encrypt", "-q", "--replace", "big.bin"}).status, 0);
  Background run(KeyedRun({"decrypt", "big.zqk"}));
  std::optional<fs::path> output;
  while (!(output = OutputBeingWritten(run.pid(), dir_, {"big.zqk", "key"}))) {
    ASSERT_FALSE(Ended(run.pid())) << "the run ended before its output was written";
    ASSERT_FALSE(HasFailure());
    usleep(1000);
  }
  run.Signal(SIGKILL);
  EXPECT_EQ(run.Wait().status, 128 + SIGKILL);
  if (HasUnnamedFiles()) {
    EXPECT_EQ(Listing(), (std::vector<std::string>{"big.zqk", "key"}));
    return;
  }
  // Elsewhere the left-over is for its owner only, and no walk takes it as an input.
  for (const auto& name : Listing()) {
    if (name == "big.zqk" || name == "key") continue;
    EXPECT_EQ(StatOf(name).st_mode & 0777, 0600u) << name;
  }
  const Outcome walk = Keyed({"decrypt", "-r", "."});
  EXPECT_THAT(walk.err, HasSubstr("unfinished output"));
}

// The raw and text commands write their outputs as the file commands do. A run may end
// before it is seen writing, on a fast machine; it is run again then, so that the kill lands
// while the output is written.
TEST_F(DiskSafety, KilledRawDecryptionLeavesNoPlaintextBesideItsOutput) {
  Write("big.bin", RandomBytes(kLarge, 9));
  bool killed_while_writing = false;
  for (int attempt = 0; attempt < 3 && !killed_while_writing; ++attempt) {
    fs::remove(Path("big.out"));
    Background run(KeyedRun({"raw", "decrypt", "-i", "big.bin", "-o", "big.out"}));
    while (!Ended(run.pid()) && !killed_while_writing) {
      killed_while_writing = OutputBeingWritten(run.pid(), dir_, {"big.bin", "key"}).has_value();
      if (killed_while_writing) run.Signal(SIGKILL);
      ASSERT_FALSE(HasFailure());
      usleep(1000);
    }
    const Outcome outcome = run.Wait();
    if (!killed_while_writing) {
      ASSERT_EQ(outcome.status, 0) << outcome.err;
    }
  }
  ASSERT_TRUE(killed_while_writing) << "no run was seen writing its output";
  if (HasUnnamedFiles()) {
    EXPECT_EQ(Listing(), (std::vector<std::string>{"big.bin", "key"}));
    return;
  }
  for (const auto& name : Listing()) {
    if (name == "big.bin" || name == "key") continue;
    EXPECT_TRUE(name.starts_with(".skarnel-")) << name;
    EXPECT_EQ(StatOf(name).st_mode & 0777, 0600u) << name;
  }
}

TEST_F(DiskSafety, WalksSkipUnfinishedOutputs) {
  Write("d/a.txt", "plain");
  Write("d/.skarnel-4242-00112233aabbccdd.tmp", "left by a killed run");
  const Outcome run = Keyed({"encrypt", "-r", "d"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr(".skarnel-4242-00112233aabbccdd.tmp: skipped"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"d/.skarnel-4242-00112233aabbccdd.tmp", "d/a.txt",
                                                 "d/a.zqk", "key"}));
}

TEST_F(DiskSafety, NoCoreDumpOfTheKeys) {
  Write("big.bin", RandomBytes(kLarge, 8));
  Background run(KeyedRun({"encrypt", "big.bin"}));
  ASSERT_TRUE(run.WaitForError("%"));
  std::ifstream limits("/proc/" + std::to_string(run.pid()) + "/limits");
  std::string line;
  while (std::getline(limits, line) && !line.starts_with("Max core file size")) {
  }
  EXPECT_THAT(line, ::testing::MatchesRegex("Max core file size +0 +0 .*"));
  run.Signal(SIGKILL);
  run.Wait();
}

TEST_F(DiskSafety, PermissionsAndTimeSurviveARoundTripWithReplace) {
  Write("secret.txt", RandomBytes(100000, 6));
  const std::string content = Read("secret.txt");
  ASSERT_EQ(chmod(Path("secret.txt").c_str(), 0600), 0);
  const timespec when{1'500'000'000, 987'654'321};
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("secret.txt").c_str(), times, 0), 0);

  ASSERT_EQ(Keyed({"encrypt", "-q", "--replace", "secret.txt"}).status, 0);
  EXPECT_EQ(StatOf("secret.zqk").st_mode & 07777, 0600u);
  ASSERT_EQ(Keyed({"decrypt", "-q", "--replace", "secret.zqk"}).status, 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"key", "secret.txt"}));
  EXPECT_EQ(Read("secret.txt"), content);
  const struct stat st = StatOf("secret.txt");
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_mtim.tv_sec, when.tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, when.tv_nsec);
}

// A write during the run whose modification time is set back afterwards: only the change
// time tells; the run writes nothing, and the source stays.
TEST_F(DiskSafety, ReplaceKeepsASourceChangedDuringTheRun) {
  Write("big.bin", RandomBytes(kLarge, 7));
  Background run(KeyedRun({"encrypt", "--replace", "big.bin"}));
  ASSERT_TRUE(run.WaitForError("%"));
  const struct stat before = StatOf("big.bin");
  {
    const int fd = open(Path("big.bin").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "changed", 7, 0), 7);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
  }
  const Outcome outcome = run.Wait();
  EXPECT_EQ(outcome.status, 12);
  EXPECT_THAT(outcome.err, HasSubstr("big.bin: File error: the file changed while it was being "
                                     "read; nothing written (Error 12)"));
  EXPECT_EQ(Read("big.bin").substr(0, 7), "changed");
  EXPECT_FALSE(Exists("big.zqk"));
}

}  // namespace
}  // namespace skarnel::cli_test
