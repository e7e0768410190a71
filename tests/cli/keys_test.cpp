// Keys: where they come from, the prompt on a terminal, refusal, wrong keys, key check.
#include <filesystem>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using Keys = CliTest;

TEST_F(Keys, KeyFileWithCrLfAndEnvironmentGiveTheSameKey) {
  Write("a.txt", "content");
  Write("crlf", std::string(kKey) + "\r\n");
  ASSERT_EQ(Tool({"encrypt", "--replace", "--key-file", "crlf", "a.txt"}).status, 0);

  ASSERT_EQ(Tool({"decrypt", "a.zqk"}, "", {std::string("SKARNEL_KEY=") + kKey}).status, 0);
  EXPECT_EQ(Read("a.txt"), "content");
  fs::remove(Path("a.txt"));

  // The key file comes before the environment.
  const Outcome run = Tool({"decrypt", "--key-file", "key", "a.zqk"}, "",
                           {std::string("SKARNEL_KEY=") + kWrongKey});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(Keys, SecondKeyStringTakesPart) {
  Write("a.txt", "content");
  Write("pcc", "second string\n");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "--pcc-file", "pcc", "a.txt"}).status, 0);

  const Outcome without = Keyed({"decrypt", "a.zqk"});
  EXPECT_TRUE(without.status == 22 || without.status == 23) << without.status;
  EXPECT_FALSE(Exists("a.txt"));

  const Outcome with =
      Tool({"decrypt", "--key-file", "key", "a.zqk"}, "", {"SKARNEL_PCC=second string"});
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(Read("a.txt"), "content");
}

TEST_F(Keys, NoKeyAndNoTerminalIsAUsageError) {
  Write("a.txt", "content");
  const Outcome run = Tool({"encrypt", "a.txt"});
  EXPECT_EQ(run.status, 64);
  EXPECT_THAT(run.err, HasSubstr("no key given"));
  EXPECT_FALSE(Exists("a.zqk"));
}

TEST_F(Keys, RefusedKeyStopsEveryCommandWithStatus3) {
  Write("a.txt", "content");
  ASSERT_EQ(Keyed({"encrypt", "a.txt"}).status, 0);
  Write("weak", kRefusedKey);
  const auto before = Listing();
  const std::vector<std::vector<std::string>> commands = {{"encrypt", "--force", "a.txt"},
                                                          {"decrypt", "--force", "a.zqk"},
                                                          {"verify", "a.zqk"},
                                                          {"text", "encrypt"},
                                                          {"text", "decrypt"},
                                                          {"key", "check"}};
  for (auto args : commands) {
    args.insert(args.end(), {"--key-file", "weak"});
    const Outcome run = Tool(args, "some text");
    EXPECT_EQ(run.status, 3) << args[0] << " " << args[1];
    EXPECT_THAT(run.out + run.err, HasSubstr("Key too small/is repeating (Error 3)"));
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(Keys, WrongKeyWritesNothing) {
  Write("a.txt", RandomBytes(5000, 11));
  ASSERT_EQ(Keyed({"encrypt", "--replace", "a.txt"}).status, 0);
  Write("wrong", kWrongKey);
  for (const char* command : {"decrypt", "verify"}) {
    const Outcome run = Tool({command, "--key-file", "wrong", "a.zqk"});
    EXPECT_TRUE(run.status == 22 || run.status == 23) << command << " " << run.status;
    EXPECT_THAT(run.err, HasSubstr("a.zqk: "));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.zqk", "key", "wrong"}));
  }
}

TEST_F(Keys, KeyCheckGivesVerdictAndQuality) {
  struct Case {
    const char* key;
    int status;
    const char* verdict;
  };
  for (const Case& c : {Case{"abcde", 0, "accepted, quality 15 of 100\n"},
                        Case{"aB3$e", 0, "accepted, quality 38 of 100\n"},
                        Case{"aaaaaa", 3, "refused, quality 0 of 100"}}) {
    const Outcome run = Tool({"key", "check"}, "", {std::string("SKARNEL_KEY=") + c.key});
    EXPECT_EQ(run.status, c.status) << c.key;
    EXPECT_THAT(run.out, HasSubstr(c.verdict));
    EXPECT_THAT(run.out + run.err, Not(HasSubstr(c.key)));
  }
}

class Prompt : public CliTest {
 protected:
  PtyOutcome OnTerminal(std::vector<std::string> args, const std::vector<PtyStep>& steps) {
    const PtyOutcome outcome = RunToolOnPty({std::move(args), "", {}, dir_.native()}, steps);
    ExpectNoKey(outcome.transcript);
    return outcome;
  }
  static std::string Line(const char* key) { return std::string(key) + "\n"; }
};

TEST_F(Prompt, AsksTwiceWhenEncryptingOnceWhenDecryptingWithoutEcho) {
  Write("a.txt", "content");
  const PtyOutcome encrypted = OnTerminal(
      {"encrypt", "--replace", "a.txt"}, {{"Key: ", Line(kKey)}, {"Repeat the key: ", Line(kKey)}});
  ASSERT_EQ(encrypted.status, 0) << encrypted.transcript;

  const PtyOutcome decrypted = OnTerminal({"decrypt", "a.zqk"}, {{"Key: ", Line(kKey)}});
  ASSERT_EQ(decrypted.status, 0) << decrypted.transcript;
  EXPECT_THAT(decrypted.transcript, Not(HasSubstr("Repeat")));
  EXPECT_EQ(Read("a.txt"), "content");
}

TEST_F(Prompt, RepliesThatDifferEndTheRunWithStatus64) {
  Write("a.txt", "content");
  const PtyOutcome run = OnTerminal({"encrypt", "a.txt"},
                                    {{"Key: ", Line(kKey)}, {"Repeat the key: ", Line(kWrongKey)}});
  EXPECT_EQ(run.status, 64);
  EXPECT_THAT(run.transcript, HasSubstr("the two keys differ"));
  EXPECT_FALSE(Exists("a.zqk"));
}

TEST_F(Prompt, AsksForTheSecondKeyStringOnRequest) {
  Write("a.txt", "content");
  Write("pcc", "second");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "--pcc-file", "pcc", "a.txt"}).status, 0);
  const PtyOutcome run = OnTerminal({"decrypt", "--key-file", "key", "--ask-pcc", "a.zqk"},
                                    {{"Second key (PCC): ", "second\n"}});
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_THAT(run.transcript, Not(HasSubstr("second\r\n")));
  EXPECT_EQ(Read("a.txt"), "content");
}

}  // namespace
}  // namespace skarnel::cli_test
