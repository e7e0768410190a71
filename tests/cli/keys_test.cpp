// Keys: where they come from, the prompt on a terminal, refusal, wrong keys, key check.
#include <filesystem>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using Keys = CliTest;

// Encrypting and decrypting take the same characters by different routes, so the decrypt succeeds
// only if the CR LF at the end of the key file is left out of the key. Had both steps read the
// same file, a line end wrongly kept in the key would cancel out and go unnoticed.
TEST_F(Keys, KeyFileWithCrLfAndEnvironmentGiveTheSameKey) {
  Write("a.txt", "content");
  Write("crlf", std::string(kKey) + "\r\n");
  ASSERT_EQ(Tool({"encrypt", "--replace", "--key-file", "crlf", "a.txt"}).status, 0);

  // The --replace above took a.txt away, so the content read next must come from this decrypt.
  ASSERT_EQ(Tool({"decrypt", "a.zqk"}, "", {std::string("SKARNEL_KEY=") + kKey}).status, 0);
  EXPECT_EQ(Read("a.txt"), "content");
  // The next decrypt writes to the same name, which has to be free because the run has no --force.
  fs::remove(Path("a.txt"));

  // The key file comes before the environment.
  const Outcome run = Tool({"decrypt", "--key-file", "key", "a.zqk"}, "",
                           {std::string("SKARNEL_KEY=") + kWrongKey});
  // The environment holds the wrong key here, so status 0 shows that the file's key was the one
  // used.
  EXPECT_EQ(run.status, 0) << run.err;
}

// The second string is stored with a line end in the file but given without one in SKARNEL_PCC.
// The last decrypt therefore also shows that the line end is no part of the string.
TEST_F(Keys, SecondKeyStringTakesPart) {
  Write("a.txt", "content");
  Write("pcc", "second string\n");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "--pcc-file", "pcc", "a.txt"}).status, 0);

  const Outcome without = Keyed({"decrypt", "a.zqk"});
  // Two statuses count as a failed key, as in WrongKeyWritesNothing; the test does not depend on
  // which of them comes.
  EXPECT_TRUE(without.status == 22 || without.status == 23) << without.status;
  // a.txt was removed by --replace, so finding it here would mean the failed decrypt had left
  // output behind.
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

// The first encrypt uses the good key, so that a.zqk exists for the commands that need an
// encrypted file. Both outputs are then already present, and --force keeps that from ending a run
// with status 73 before the key is judged.
TEST_F(Keys, RefusedKeyStopsEveryCommandWithStatus3) {
  Write("a.txt", "content");
  ASSERT_EQ(Keyed({"encrypt", "a.txt"}).status, 0);
  Write("weak", kRefusedKey);
  // Taken after "weak" is written, so that the key file itself does not count as a change.
  const auto before = Listing();
  const std::vector<std::vector<std::string>> commands = {{"encrypt", "--force", "a.txt"},
                                                          {"decrypt", "--force", "a.zqk"},
                                                          {"verify", "a.zqk"},
                                                          {"text", "encrypt"},
                                                          {"text", "decrypt"},
                                                          {"key", "check"}};
  // A copy of each command, since the key option is appended to it.
  for (auto args : commands) {
    args.insert(args.end(), {"--key-file", "weak"});
    // The text serves the two text commands, which take their content from standard input.
    const Outcome run = Tool(args, "some text");
    EXPECT_EQ(run.status, 3) << args[0] << " " << args[1];
    // The streams are joined because the place of the message is not what is tested: key check,
    // for one, gives its verdict on standard output.
    EXPECT_THAT(run.out + run.err, HasSubstr("Key too small/is repeating (Error 3)"));
    EXPECT_EQ(Listing(), before);
  }
}

// With a.txt replaced by a.zqk, the exact listing catches a decrypted file, a leftover under
// another name and the loss of a.zqk alike.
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
  // The first two keys both have five characters, so the step from 15 to 38 comes from the kinds
  // of character and not from the length. The line end after "100" in the accepted cases pins the
  // score as the last thing on its line.
  for (const Case& c : {Case{"abcde", 0, "accepted, quality 15 of 100\n"},
                        Case{"aB3$e", 0, "accepted, quality 38 of 100\n"},
                        Case{"aaaaaa", 3, "refused, quality 0 of 100"}}) {
    const Outcome run = Tool({"key", "check"}, "", {std::string("SKARNEL_KEY=") + c.key});
    EXPECT_EQ(run.status, c.status) << c.verdict;
    EXPECT_THAT(run.out, HasSubstr(c.verdict));
    EXPECT_THAT(run.out + run.err, Not(HasSubstr(c.key)));
  }
}

// Follows one generated key through its life: written, judged by key check, used for a round trip,
// protected from being overwritten, and at last shown on a terminal.
TEST_F(Keys, KeyNewMakesAStrongKeyInAPrivateFile) {
  ASSERT_EQ(Tool({"key", "new", "-o", "made"}).status, 0);
  // The mask keeps the nine read, write and execute bits, so the file must have mode 0600 exactly:
  // any access for group or others fails the test.
  EXPECT_EQ(fs::status(Path("made")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string made = Read("made");
  // 32 characters of key and the line end.
  ASSERT_EQ(made.size(), 33u);
  EXPECT_EQ(made.back(), '\n');
  const Outcome check = Tool({"key", "check", "--json", "--key-file", "made"});
  EXPECT_EQ(check.status, 0);
  EXPECT_THAT(check.out, HasSubstr("\"accepted\":true"));
  EXPECT_THAT(check.out, HasSubstr("\"quality\":100"));
  EXPECT_THAT(check.out, HasSubstr("\"verdict\":\"strong\""));

  Write("a.txt", "content");
  ASSERT_EQ(Tool({"encrypt", "--replace", "--key-file", "made", "a.txt"}).status, 0);
  ASSERT_EQ(Tool({"decrypt", "--key-file", "made", "a.zqk"}).status, 0);
  EXPECT_EQ(Read("a.txt"), "content");

  // An existing key file is kept unless --force; a terminal shows a key with a warning.
  EXPECT_EQ(Tool({"key", "new", "-o", "made"}).status, 73);
  // Status 73 alone would not show that the file was left as it was, so its content is compared
  // with the first key.
  EXPECT_EQ(Read("made"), made);
  EXPECT_EQ(Tool({"key", "new", "--force", "-o", "made"}).status, 0);
  EXPECT_NE(Read("made"), made);
  // No steps are given, as key new asks nothing; the terminal is there so that standard output is
  // one.
  const PtyOutcome shown = RunToolOnPty({{"key", "new"}, "", {}, dir_.native()}, {});
  EXPECT_EQ(shown.status, 0);
  EXPECT_THAT(shown.transcript, HasSubstr("warning: the new key is shown on the terminal"));
  // The line ends on both sides require the key to stand alone on its line. The "\r" is optional
  // because a terminal usually turns "\n" into "\r\n" on output.
  EXPECT_THAT(shown.transcript, ContainsRegex("\n[-A-Za-z0-9.,+=@%]{32}\r?\n"));
  // Asking for the key with --show makes the warning needless, so the same run must now come
  // without it.
  const PtyOutcome quiet = RunToolOnPty({{"key", "new", "--show"}, "", {}, dir_.native()}, {});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_THAT(quiet.transcript, Not(HasSubstr("warning")));
}

TEST_F(Keys, KeyNewGivesKeysOfTheLengthAskedAndASecondString) {
  const Outcome run = Tool({"key", "new", "--length", "20", "--pcc"});
  ASSERT_EQ(run.status, 0);
  // Two lines of 20 characters and a line end each: 2 * 21 = 42. The first key fills 0 to 19, its
  // line end is at 20, and the second string fills 21 to 40.
  ASSERT_EQ(run.out.size(), 42u);
  EXPECT_EQ(run.out[20], '\n');
  EXPECT_NE(run.out.substr(0, 20), run.out.substr(21, 20));
  EXPECT_EQ(run.out.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789-.,+=@%\n"),
            std::string::npos);
  EXPECT_EQ(Tool({"key", "new", "--length", "8"}).status, 64);
}

TEST_F(Keys, KeyCheckEstimatesTheGuessingTime) {
  struct Case {
    const char* key;
    const char* duration;
    const char* verdict;
  };
  // The durations are fragments, chosen to fit whatever number stands around them: "10^" matches
  // any power of ten.
  for (const Case& c : {Case{"password1", "less than a second", "weak"},
                        Case{"correct horse battery staple", "million years", "fair"},
                        Case{"k7#Qm2$vX9@pL4&wR8*tN3^zB6!cH1%d", "10^", "strong"}}) {
    const Outcome text = Tool({"key", "check"}, "", {std::string("SKARNEL_KEY=") + c.key});
    EXPECT_THAT(text.out, HasSubstr("on one processor")) << c.duration;
    EXPECT_THAT(text.out, HasSubstr(c.duration)) << c.duration;
    // The line end before the verdict and the colon after it tie the match to the start of a line,
    // so the same word inside a sentence does not count.
    EXPECT_THAT(text.out, HasSubstr(std::string("\n") + c.verdict + ":")) << c.duration;
    const Outcome json =
        Tool({"key", "check", "--json"}, "", {std::string("SKARNEL_KEY=") + c.key});
    EXPECT_THAT(json.out, HasSubstr(std::string("\"verdict\":\"") + c.verdict + "\""))
        << c.duration;
    // The name is that of the variable the key came from, and the fixed start also pins the order
    // of the first two fields.
    EXPECT_THAT(json.out, StartsWith("{\"name\":\"SKARNEL_KEY\",\"accepted\":true,")) << c.duration;
    EXPECT_THAT(json.out + text.out, Not(HasSubstr(c.key)));
    EXPECT_EQ(Tool({"key", "check", "-q"}, "", {std::string("SKARNEL_KEY=") + c.key}).out, "");
  }
}

// "secret1" is weak but not refused, so the run goes on with status 0 and only the advice to use
// "skarnel key new" tells of it.
TEST_F(Keys, WeakKeyWarnsOnceWhenEncryptingOnly) {
  Write("a.txt", "one");
  Write("b.txt", "two");
  Write("weak", "secret1");
  const Outcome run = Tool({"encrypt", "--key-file", "weak", "a.txt", "b.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto first = run.err.find("skarnel key new");
  ASSERT_NE(first, std::string::npos) << run.err;
  // Searching on from just past the first match shows that two input files still give one warning.
  EXPECT_EQ(run.err.find("skarnel key new", first + 1), std::string::npos);
  EXPECT_THAT(run.err, Not(HasSubstr("secret1")));

  EXPECT_THAT(Tool({"decrypt", "--key-file", "weak", "a.zqk"}).err, Not(HasSubstr("key new")));
  EXPECT_THAT(Tool({"encrypt", "--weak-key-ok", "--key-file", "weak", "b.txt"}).err,
              Not(HasSubstr("key new")));
  EXPECT_THAT(Tool({"text", "encrypt", "--key-file", "weak"}, "hello").err, HasSubstr("key new"));
}

TEST_F(Keys, KeysOutsideTheCodePageAreRefusedForEncryptingAndWarnedAboutWhenDecrypting) {
  // Both become "?" in every place, so either would open the other's files.
  const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82-12345";
  Write("a.txt", "content");
  Write("cyr", cyrillic);
  // The hex escape stops at "p", which is no hex digit. A letter from a to f in its place would be
  // read as part of the last byte.
  Write("pcc", "\xF0\x9F\x94\x91pcc");
  // In the first pair the key itself is outside the code page; in the second the key is good and
  // the second string is not. Either is enough for a refusal.
  for (const auto& keys : std::vector<std::vector<std::string>>{
           {"--key-file", "cyr"}, {"--key-file", "key", "--pcc-file", "pcc"}}) {
    std::vector<std::string> args{"encrypt", "a.txt"};
    args.insert(args.end(), keys.begin(), keys.end());
    const Outcome run = Tool(args);
    EXPECT_EQ(run.status, 64) << keys[1];
    EXPECT_THAT(run.err, HasSubstr("Windows-1252"));
    EXPECT_THAT(run.err, Not(HasSubstr(cyrillic)));
    EXPECT_FALSE(Exists("a.zqk"));
  }
  // A file made with the key as the format reads it (every letter "?") still opens.
  Write("same", std::string(6, '?') + "-12345");
  ASSERT_EQ(Tool({"encrypt", "--replace", "--key-file", "same", "a.txt"}).status, 0);
  const Outcome decrypted = Tool({"decrypt", "--key-file", "cyr", "a.zqk"});
  EXPECT_EQ(decrypted.status, 0) << decrypted.err;
  EXPECT_THAT(decrypted.err, HasSubstr("warning"));
  EXPECT_EQ(Read("a.txt"), "content");

  // The check sides with encrypting, giving status 64, but its message is looked for on standard
  // output.
  const Outcome check = Tool({"key", "check", "--key-file", "cyr"});
  EXPECT_EQ(check.status, 64);
  EXPECT_THAT(check.out, HasSubstr("Windows-1252"));
}

// The mark is in the file used for encrypting and absent from the one used for decrypting, so the
// round trip works only if the three bytes are dropped.
TEST_F(Keys, KeyFileByteOrderMarkIsNoPartOfTheKey) {
  Write("a.txt", "content");
  Write("bom", std::string("\xEF\xBB\xBF") + kKey + "\n");
  ASSERT_EQ(Tool({"encrypt", "--replace", "--key-file", "bom", "a.txt"}).status, 0);
  EXPECT_EQ(Keyed({"decrypt", "a.zqk"}).status, 0);
  EXPECT_EQ(Read("a.txt"), "content");
}

// A directory can be opened for reading on Linux, and the error comes with the first read. The
// test thus covers a key file that opens well and fails later.
TEST_F(Keys, KeyFileThatCannotBeReadWholeIsAUsageErrorNamingIt) {
  Write("a.txt", "content");
  fs::create_directory(Path("keys"));
  const Outcome run = Tool({"encrypt", "--key-file", "keys", "a.txt"});
  EXPECT_EQ(run.status, 64);
  EXPECT_THAT(run.err, HasSubstr("cannot read key file keys: Is a directory"));
  EXPECT_FALSE(Exists("a.zqk"));
}

// Runs the tool on a pseudo-terminal, where it can ask for keys. Each step pairs the text to wait
// for with the reply to type. The whole transcript goes through ExpectNoKey, so a prompt that
// echoed a typed test key would fail any test that uses OnTerminal.
class Prompt : public CliTest {
 protected:
  PtyOutcome OnTerminal(std::vector<std::string> args, const std::vector<PtyStep>& steps) {
    const PtyOutcome outcome = RunToolOnPty({std::move(args), "", {}, dir_.native()}, steps);
    ExpectNoKey(outcome.transcript);
    return outcome;
  }
  // The line end stands for the Enter key, without which the terminal would not hand over the
  // reply.
  static std::string Line(const char* key) { return std::string(key) + "\n"; }
};

TEST_F(Prompt, AsksTwiceWhenEncryptingOnceWhenDecryptingWithoutEcho) {
  Write("a.txt", "content");
  const PtyOutcome encrypted = OnTerminal(
      {"encrypt", "--replace", "a.txt"}, {{"Key: ", Line(kKey)}, {"Repeat the key: ", Line(kKey)}});
  ASSERT_EQ(encrypted.status, 0) << encrypted.transcript;

  const PtyOutcome decrypted = OnTerminal({"decrypt", "a.zqk"}, {{"Key: ", Line(kKey)}});
  ASSERT_EQ(decrypted.status, 0) << decrypted.transcript;
  // The single step above would not by itself show that there was no second prompt.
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

// A key the component would refuse is refused at once, with its status, before the prompt
// asks for it again; a second key string has no such rule.
TEST_F(Prompt, RefusesAShortKeyBeforeAskingAgain) {
  Write("a.txt", "content");
  Write("b.txt", "content");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "b.txt"}).status, 0);
  // No command is named, so the tool has to choose between encrypting and decrypting by the file
  // it is given.
  for (const char* input : {"a.txt", "b.zqk"}) {
    const PtyOutcome run = OnTerminal({input}, {{"Key: ", "abc\n"}});
    EXPECT_EQ(run.status, 3) << input;
    EXPECT_THAT(run.transcript, HasSubstr("Key too small/is repeating (Error 3)"));
    EXPECT_THAT(run.transcript, Not(HasSubstr("Repeat")));
  }
  EXPECT_FALSE(Exists("a.zqk"));
  // "ab" is even shorter than the "abc" refused above, yet it passes as a second string. The key
  // comes from a file, so both prompts are for the second string.
  const PtyOutcome short_pcc =
      OnTerminal({"encrypt", "--key-file", "key", "--ask-pcc", "--replace", "a.txt"},
                 {{"Second key (PCC): ", "ab\n"}, {"Repeat the second key (PCC): ", "ab\n"}});
  EXPECT_EQ(short_pcc.status, 0) << short_pcc.transcript;
}

TEST_F(Prompt, AsksForTheSecondKeyStringOnRequest) {
  Write("a.txt", "content");
  Write("pcc", "second");
  ASSERT_EQ(Keyed({"encrypt", "--replace", "--pcc-file", "pcc", "a.txt"}).status, 0);
  const PtyOutcome run = OnTerminal({"decrypt", "--key-file", "key", "--ask-pcc", "a.zqk"},
                                    {{"Second key (PCC): ", "second\n"}});
  EXPECT_EQ(run.status, 0) << run.transcript;
  // An echoed reply would show as "second" followed by the terminal's "\r\n". The line end keeps
  // other uses of the word from matching.
  EXPECT_THAT(run.transcript, Not(HasSubstr("second\r\n")));
  EXPECT_EQ(Read("a.txt"), "content");
}

}  // namespace
}  // namespace skarnel::cli_test
