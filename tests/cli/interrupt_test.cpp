// Long runs: Ctrl-C stops them with nothing written, and the progress bar only moves on.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fixture.hpp"

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;

// Runs the tool through KeyedRun, which skips Tool, so the search for leaked keys is repeated
// here.
class LongRun : public CliTest {
 protected:
  // Starts the run, waits until its progress bar shows it at work, then sends Ctrl-C.
  Outcome Interrupted(std::vector<std::string> args) const {
    Background run(KeyedRun(std::move(args)));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this method
    // must return an Outcome.
    EXPECT_TRUE(run.WaitForError("%")) << "the run ended before it could be interrupted";
    run.Signal(SIGINT);
    Outcome outcome = run.Wait();
    ExpectNoKey(outcome);
    return outcome;
  }
};

// The file at work is stopped in the component's words; the files after it, which the
// component never saw, say plainly that they were not started.
TEST_F(LongRun, CtrlCWhileEncryptingLeavesNoOutput) {
  Write("big.bin", RandomBytes(kLarge, 1));
  Write("next.txt", "content");
  const Outcome run = Interrupted({"encrypt", "-j", "1", "--replace", "big.bin", "next.txt"});
  EXPECT_EQ(run.status, 11);
  EXPECT_THAT(run.err, HasSubstr("big.bin: Encoding has been aborted by user"));
  EXPECT_THAT(run.err, HasSubstr("next.txt: not started: the run was interrupted (Ctrl-C)\n"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"big.bin", "key", "next.txt"}));
}

TEST_F(LongRun, CtrlCWhileDecryptingLeavesNoOutput) {
  Write("big.bin", RandomBytes(kLarge, 2));
  // With --replace the plain file is gone before the interrupted run starts, so a big.bin in the
  // final listing could only come from the decryption.
  ASSERT_EQ(Keyed({"encrypt", "-q", "--replace", "big.bin"}).status, 0);
  const Outcome run = Interrupted({"decrypt", "--replace", "big.zqk"});
  EXPECT_EQ(run.status, 21);
  EXPECT_THAT(run.err, HasSubstr("big.zqk: Decoding has been aborted by user"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"big.zqk", "key"}));
}

TEST_F(LongRun, ProgressBarNeverGoesBackwards) {
  Write("big.bin", RandomBytes(kLarge, 3));
  ASSERT_EQ(Keyed({"encrypt", "-q", "big.bin"}).status, 0);
  for (const char* command : {"encrypt", "decrypt"}) {
    // Comparing with a std::string compares the text; two char pointers would compare addresses.
    const std::string input = command == std::string("encrypt") ? "big.bin" : "big.zqk";
    const Outcome run =
        RunTool(KeyedRun({command, "--force", "-o", std::string("out.") + command, input}));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> shown;
    // Collects each percentage in the order printed by walking back from the % over its digits.
    // For "42%" with the sign at index 10, digits stops at 8 and substr(8, 2) gives 42. A % with
    // no digit before it is passed over.
    for (std::size_t at = run.err.find('%'); at != std::string::npos;
         at = run.err.find('%', at + 1)) {
      std::size_t digits = at;
      while (digits > 0 && std::isdigit(static_cast<unsigned char>(run.err[digits - 1]))) {
        --digits;
      }
      if (digits < at) shown.push_back(std::stoi(run.err.substr(digits, at - digits)));
    }
    ASSERT_FALSE(shown.empty()) << command;
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << command << ": " << run.err;
    EXPECT_EQ(shown.back(), 100) << command;
    // Off a terminal the bar is not drawn again once the result is out.
    EXPECT_EQ(run.err.find('%', run.err.find(" to out.")), std::string::npos) << run.err;
  }
  EXPECT_EQ(Read("out.decrypt"), Read("big.bin"));
}

TEST_F(LongRun, QuietShowsNoBar) {
  Write("a.bin", RandomBytes(1 << 20, 4));
  // KeyedRun adds --progress too, so this also shows that -q wins when both are given.
  const Outcome run = RunTool(KeyedRun({"encrypt", "-q", "a.bin"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace skarnel::cli_test
