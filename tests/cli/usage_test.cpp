// The command line itself: help for every command, and usage errors.
#include <sstream>

#include "fixture.hpp"

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

using Usage = CliTest;

TEST_F(Usage, HelpExplainsEveryCommandWithExamples) {
  const Outcome top = Tool({"--help"});
  EXPECT_EQ(top.status, 0);
  // The search is case-sensitive and covers standard output alone, so help printed as an error
  // would fail here.
  for (const char* text : {"encrypt", "decrypt", "check", "verify", "text", "raw", "key",
                           "SKARNEL_KEY", "Exit status", "73", "Examples"}) {
    EXPECT_THAT(top.out, HasSubstr(text));
  }
  const std::vector<std::vector<std::string>> commands = {
      {"encrypt"},         {"decrypt"},         {"check"},         {"verify"},
      {"text", "encrypt"}, {"text", "decrypt"}, {"text", "check"}, {"raw", "encrypt"},
      {"raw", "decrypt"},  {"key", "check"}};
  // Each command is copied, because --help is appended to it before the run.
  for (auto args : commands) {
    args.push_back("--help");
    const Outcome help = Tool(args);
    EXPECT_EQ(help.status, 0) << args[0];
    EXPECT_THAT(help.out, HasSubstr("Example")) << args[0];
    EXPECT_THAT(help.out, HasSubstr("e.g.")) << args[0];
  }
}

TEST_F(Usage, BadCommandLinesExit64) {
  // No file "a" is written, so status 64, not the 4 a missing file gives, shows that the job count
  // 0 is refused before the file is looked for.
  const std::vector<std::vector<std::string>> lines = {
      {}, {"--bogus"}, {"encrypt"}, {"text"}, {"encrypt", "-j", "0", "a"}, {"key", "check", "x"}};
  for (const auto& args : lines) {
    // The empty command line has no args[0] to print, hence the substitute text.
    EXPECT_EQ(Tool(args).status, 64) << (args.empty() ? "(nothing)" : args[0]);
  }
}

TEST_F(Usage, MistypedCommandIsAUsageErrorBeforeAnythingIsDone) {
  // README exists, so a run that took the mistyped word for one more file and went on would leave
  // README.zqk in the listing below.
  Write("README", "content");
  const Outcome typo = Keyed({"encrpyt", "README"});
  EXPECT_EQ(typo.status, 64);
  EXPECT_THAT(typo.err, HasSubstr("did you mean encrypt?"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"README", "key"}));

  // A name that exists, or that holds a "/" or ".", is a file.
  EXPECT_EQ(Keyed({"README"}).status, 0);
  EXPECT_TRUE(Exists("README.zqk"));
  // The same misspelling with "./" ahead is taken as a path; no such file exists, so the status is
  // 4 instead of 64.
  EXPECT_EQ(Keyed({"./encrpyt"}).status, 4);

  const Outcome help = Tool({"help", "text", "encrypt"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("skarnel text encrypt"));
  EXPECT_EQ(Tool({"help"}).status, 0);
  EXPECT_EQ(Tool({"-V"}).out, "skarnel 1.0.3\n");
  const Outcome verbose = Tool({"--version", "--verbose"});
  EXPECT_EQ(verbose.status, 0);
  // The whole output must match, but the names of the loops may differ between machines, so only
  // their characters are fixed.
  EXPECT_THAT(verbose.out, MatchesRegex("skarnel 1\\.0\\.3\ncipher loops: encrypt [a-z-]+, decrypt "
                                        "[a-z0-9-]+\n"));
}

TEST_F(Usage, KeyOnTheCommandLineIsRefusedWithoutRepeatingIt) {
  Write("a.txt", "content");
  // The spellings cover a value joined by "=", one given as the next argument and one attached to
  // the short option, with and without a command.
  const std::vector<std::vector<std::string>> lines = {
      {"--key=Hunter2-secret", "a.txt"},          {"encrypt", "--key", "Hunter2-secret", "a.txt"},
      {"encrypt", "--password=Hunter2-secret"},   {"decrypt", "--passphrase", "Hunter2-secret"},
      {"encrypt", "-k", "Hunter2-secret", "a"},   {"encrypt", "-kHunter2-secret", "a.txt"},
      {"text", "encrypt", "-p", "Hunter2-secret"}};
  for (const auto& args : lines) {
    const Outcome run = Keyed(args);
    EXPECT_EQ(run.status, 64) << args[0];
    // Looking for the first part of the secret in both streams also catches a message that repeats
    // only a piece of it.
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("Hunter2")));
    EXPECT_THAT(run.err, HasSubstr("--key-file"));
    EXPECT_THAT(run.err, HasSubstr("SKARNEL_KEY"));
  }
  // a.txt is a real input, so a run that went on after the refusal would have left this output.
  EXPECT_FALSE(Exists("a.zqk"));
}

TEST_F(Usage, CommandHelpShowsOnlyThatCommand) {
  const Outcome text = Tool({"text", "encrypt", "--help"});
  EXPECT_THAT(text.out, Not(HasSubstr("Exit status")));
  EXPECT_THAT(text.out, Not(HasSubstr("-r,--recursive")));
  const Outcome narrow = RunTool({{"--help"}, "", {"COLUMNS=60"}, dir_.native()});
  // A line counts only if a space follows its first word: indentation alone does not make it
  // breakable, and an empty line is passed over. Lines with --jobs are exempt as well.
  std::istringstream lines(narrow.out);
  for (std::string line; std::getline(lines, line);) {
    // Only an unbreakable word (an option's name with its type) may pass the width.
    if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos &&
        line.find("--jobs") == std::string::npos) {
      EXPECT_LE(line.size(), 60u) << line;
    }
  }
}

// At 80 columns the examples and the exit statuses break only where a phrase ends: a status
// continues after a comma or a semicolon, an example's description whole under its command.
TEST_F(Usage, HelpListsBreakAtPhrases) {
  const Outcome help = RunTool({{"--help"}, "", {"COLUMNS=80"}, dir_.native()});
  EXPECT_THAT(help.out, HasSubstr("\n  FILE...  "));
  // Case matters here: the command "text" may appear, the capitals may not.
  EXPECT_THAT(help.out, Not(HasSubstr("TEXT")));
  EXPECT_THAT(help.out, HasSubstr(" report.zqk\n      writes report.txt\n"));
  EXPECT_THAT(help.out, HasSubstr("decrypts the first, encrypts the second\n"));
  // If the first status row is missing, find returns npos and substr throws, so the test fails
  // instead of checking an empty table. The match begins at the line break, so the first line read
  // is empty.
  const std::string table = help.out.substr(help.out.find("\n   0  everything succeeded"));
  std::istringstream lines(table);
  std::string previous;
  for (std::string line; std::getline(lines, line); previous = line) {
    EXPECT_LE(line.size(), 80u) << line;
    // Six leading spaces mark a continuation; a row such as "   0  everything succeeded" has its
    // number before that column. The loop header updates previous only after this check, so it
    // still holds the line above.
    if (line.starts_with("      ")) {
      EXPECT_TRUE(previous.ends_with(",") || previous.ends_with(";")) << previous << "|" << line;
    }
  }
  // At least one continuation must exist, or the loop's check on line ends could pass without
  // having run.
  EXPECT_THAT(table, HasSubstr("\n      or it would replace another input of the run"));
}

}  // namespace
}  // namespace skarnel::cli_test
