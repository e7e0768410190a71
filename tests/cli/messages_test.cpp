// What the tool says when a run goes wrong in ways the system's own words would mislead.
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

// Adds to the fixture's runs the choice of where standard output goes, which the full-disk cases
// need.
class Messages : public CliTest {
 protected:
  // A keyed run whose standard output goes to `out_file` (the test's pipe when empty).
  Outcome Run(std::vector<std::string> args, const std::string& input,
              const std::string& out_file) const {
    args.insert(args.end(), {"--key-file", Path("key").native()});
    Outcome outcome = RunTool({std::move(args), input, {}, dir_.native()}, out_file);
    ExpectNoKey(outcome);
    return outcome;
  }
};

// Each case compares the whole of standard error, so an extra line fails it as much as a wrong
// word does.
TEST_F(Messages, SayWhatHappenedInTheToolsOwnWords) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::vector<std::string> args;
    std::string input;
    std::string out_file;
    int status;
    std::string err;
  };
  // The target does not exist, so a check that follows links would take the name for free. The
  // expected "exists" needs the link itself to be looked at.
  const auto dangling = [&](const char* name) { fs::create_symlink("nowhere", Path(name)); };
  const Case cases[] = {
      {"a full disk under standard output, encrypting",
       nullptr,
       {"encrypt", "-c", "a.txt"},
       "",
       "/dev/full",
       12,
       "a.txt: File error: no space left on the output (Error 12)\n"},
      {"a full disk under standard output, decrypting",
       [&] {
         // ASSERT_EQ returns from the function it stands in, here the lambda, which must therefore
         // return void. A failure is recorded, but the loop still goes on to run the case.
         ASSERT_EQ(Keyed({"encrypt", "a.txt"}).status, 0);
       },
       {"decrypt", "-c", "a.zqk"},
       "",
       "/dev/full",
       22,
       "a.zqk: File error: no space left on the output (Error 22)\n"},
      {"a link that leads nowhere as the output",
       [&] { dangling("a.zqk"); },
       {"encrypt", "a.txt"},
       "",
       "",
       73,
       "a.txt: a.zqk exists (use --force to replace it)\n"},
      {"a link that leads nowhere as the output of standard input",
       [&] { dangling("o.zqk"); },
       {"encrypt", "-", "-o", "o.zqk"},
       "text",
       "",
       73,
       "skarnel: o.zqk exists (use --force to replace it)\n"},
      {"a link as the input to replace",
       [&] { fs::create_symlink("a.txt", Path("l.txt")); },
       {"encrypt", "-q", "--replace", "l.txt"},
       "",
       "",
       73,
       "l.txt: a symbolic link; links are kept, not replaced\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one directory, so what an earlier one left, such as a.zqk, would turn a
    // later result into "exists". The key file has to stay for the runs to come.
    for (const auto& name : Listing()) {
      if (name != "key") fs::remove(Path(name));
    }
    // Written before the setup, because one setup encrypts this file.
    Write("a.txt", "plain text");
    if (c.setup) c.setup();
    const Outcome run = Run(c.args, c.input, c.out_file);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
  // Looks at what the last case left behind, so the case with l.txt has to stay last in the table:
  // the cleanup before another case would remove the link.
  EXPECT_TRUE(fs::is_symlink(Path("l.txt")));
  EXPECT_EQ(Read("a.txt"), "plain text");
}

// A name holding a line end and terminal escapes shows quoted in every line that names it: one
// line a message, and nothing for the terminal to act on.
TEST_F(Messages, NamesWithControlsAreQuoted) {
  const std::string name = "esc\x1b]0;title\a\n\x1b[2J";
  // The name in shell quoting, with plain parts in '...' and controls in $'...'. The last quote is
  // left open on purpose: the extension is added before it closes, as in '[2J.zqk'.
  const std::string shown = "'esc'$'\\033'']0;title'$'\\a\\n\\033''[2J";
  Write(name + ".txt", "plain");
  // The output name is taken, so the refusal has to quote two names in one line.
  Write(name + ".zqk", "taken");
  const Outcome refused = Keyed({"encrypt", name + ".txt"});
  EXPECT_EQ(refused.status, 73);
  EXPECT_EQ(refused.err, shown + ".txt': " + shown + ".zqk' exists (use --force to replace it)\n");

  const Outcome run = Keyed({"encrypt", "--force", "--progress", name + ".txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, ::testing::HasSubstr(shown + ".txt': encrypted to " + shown + ".zqk'\n"));
  // "\n" is not searched for, since it rightly ends each message; the bell and escape characters
  // have no place there at all.
  EXPECT_EQ(run.err.find_first_of("\a\x1b"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace skarnel::cli_test
