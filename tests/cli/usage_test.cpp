// The command line itself: help for every command, and usage errors.
#include "fixture.hpp"

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;

using Usage = CliTest;

TEST_F(Usage, HelpExplainsEveryCommandWithExamples) {
  const Outcome top = Tool({"--help"});
  EXPECT_EQ(top.status, 0);
  for (const char* text : {"encrypt", "decrypt", "check", "verify", "text", "raw", "key",
                           "SKARNEL_KEY", "Exit status", "73", "Examples"}) {
    EXPECT_THAT(top.out, HasSubstr(text));
  }
  const std::vector<std::vector<std::string>> commands = {
      {"encrypt"},         {"decrypt"},         {"check"},         {"verify"},
      {"text", "encrypt"}, {"text", "decrypt"}, {"text", "check"}, {"raw", "encrypt"},
      {"raw", "decrypt"},  {"key", "check"}};
  for (auto args : commands) {
    args.push_back("--help");
    const Outcome help = Tool(args);
    EXPECT_EQ(help.status, 0) << args[0];
    EXPECT_THAT(help.out, HasSubstr("Example")) << args[0];
    EXPECT_THAT(help.out, HasSubstr("e.g.")) << args[0];
  }
}

TEST_F(Usage, BadCommandLinesExit64) {
  const std::vector<std::vector<std::string>> lines = {
      {}, {"--bogus"}, {"encrypt"}, {"text"}, {"encrypt", "-j", "0", "a"}, {"key", "check", "x"}};
  for (const auto& args : lines) {
    EXPECT_EQ(Tool(args).status, 64) << (args.empty() ? "(nothing)" : args[0]);
  }
}

}  // namespace
}  // namespace skarnel::cli_test
