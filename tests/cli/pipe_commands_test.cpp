// Files on pipes: "-" reads standard input, -c and -o - write standard output, --ext names
// what standard input stores; the refusals, the late failures and a reader that goes away.
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "fixture.hpp"

namespace fs = std::filesystem;

namespace skarnel::cli_test {
namespace {

using ::testing::HasSubstr;

using PipeCommands = CliTest;

constexpr char kDiscard[] = "incomplete or damaged: discard it";

// The result of a command, taken from standard output or from the file "result".
struct Route {
  const char* what;
  bool from_pipe;
  bool to_pipe;
};
constexpr Route kRoutes[] = {
    {"file to file", false, false},
    {"pipe to file", true, false},
    {"file to pipe", false, true},
    {"pipe to pipe", true, true},
};

class PipeRoutes : public CliTest {
 protected:
  // Runs `command` (encrypt or decrypt) on the file `input` by `route`; returns its result.
  std::string RunBy(const Route& route, const std::string& command, const std::string& input) {
    std::vector<std::string> args = {command, route.from_pipe ? "-" : input};
    if (!route.to_pipe) args.insert(args.end(), {"-o", "result", "--force"});
    if (!route.from_pipe && route.to_pipe) args.push_back("-c");
    const Outcome run = Keyed(args, route.from_pipe ? Read(input) : std::string());
    EXPECT_EQ(run.status, 0) << run.err;
    return route.to_pipe ? run.out : Read("result");
  }
};

// Several chunks of 1 MiB and a part of one, through every pairing of files and pipes in
// both directions.
TEST_F(PipeRoutes, EveryRouteCarriesTheSameBytes) {
  std::string content = RandomBytes(std::size_t{1} << 20, 3);
  for (int i = 0; content.size() < (std::size_t{3} << 20) + 4321; ++i) {
    content += "the file is encrypted and compressed again, line " + std::to_string(i) + "\n";
  }
  Write("plain.txt", content);
  for (const Route& encrypt_route : kRoutes) {
    SCOPED_TRACE(std::string("encrypt ") + encrypt_route.what);
    Write("sealed.zqk", RunBy(encrypt_route, "encrypt", "plain.txt"));
    for (const Route& decrypt_route : kRoutes) {
      SCOPED_TRACE(std::string("decrypt ") + decrypt_route.what);
      EXPECT_TRUE(RunBy(decrypt_route, "decrypt", "sealed.zqk") == content);
    }
  }
}

TEST_F(PipeCommands, StandardInputStoresNoExtensionUnlessTold) {
  struct Case {
    std::vector<std::string> extra;
    const char* decrypted;
  };
  const Case cases[] = {{{}, "in"}, {{"--ext", "md"}, "in.md"}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"encrypt", "-", "-o", "in.zqk", "--force"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Keyed(args, "some text").status, 0);
    const Outcome decrypted = Keyed({"decrypt", "in.zqk", "--force"});
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(Read(c.decrypted), "some text");
    fs::remove(Path(c.decrypted));
  }
  // Decrypting to standard output ignores the stored extension.
  ASSERT_EQ(Keyed({"encrypt", "-", "-o", "in.zqk", "--force", "--ext", "md"}, "abc").status, 0);
  const Outcome out = Keyed({"decrypt", "-c", "in.zqk"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, "abc");
}

TEST_F(PipeCommands, RefusalsWriteNothing) {
  Write("plain.txt", "plain");
  Write("two.txt", "plain");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"plain data to decrypt",
       {"decrypt", "-"},
       "not an encrypted file at all",
       65,
       "not an encrypted file"},
      {"two inputs", {"encrypt", "-c", "plain.txt", "two.txt"}, "", 64, "one input"},
      {"with --replace", {"encrypt", "-c", "--replace", "plain.txt"}, "", 64, "--replace"},
      {"no command", {"-"}, "x", 64, "encrypt or decrypt"},
      {"a plain file to decrypt", {"decrypt", "-c", "plain.txt"}, "", 65, "not an encrypted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Keyed(c.args, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"key", "plain.txt", "two.txt"}));
}

TEST_F(PipeCommands, EncryptedDataIsRefusedToATerminal) {
  Write("plain.txt", "words of the plain text");
  const std::vector<std::string> commands[] = {{"encrypt", "-c", "plain.txt"},
                                               {"raw", "encrypt", "-i", "plain.txt"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args = command;
    args.insert(args.end(), {"--key-file", Path("key").native()});
    const PtyOutcome run = RunToolOnPty({args, "", {}, dir_.native()}, {});
    EXPECT_EQ(run.status, 65);
    EXPECT_THAT(run.transcript, HasSubstr("use -o FILE or a pipe"));
    EXPECT_THAT(run.transcript, ::testing::Not(HasSubstr("KESMO")));
  }
  // Decrypted data may go to a terminal.
  ASSERT_EQ(Keyed({"encrypt", "plain.txt"}).status, 0);
  const PtyOutcome decrypted = RunToolOnPty(
      {{"decrypt", "-c", "plain.zqk", "--key-file", Path("key").native()}, "", {}, dir_.native()},
      {});
  EXPECT_EQ(decrypted.status, 0);
  EXPECT_THAT(decrypted.transcript, HasSubstr("words of the plain text"));
}

// Standard output has the content before the trailer is checked: the run fails late and
// says the output must be discarded. To a file, nothing is written.
TEST_F(PipeCommands, LateFailureOnStandardOutputSaysToDiscardIt) {
  Write("plain.txt", std::string(std::size_t{3} << 20, 'a') + RandomBytes(1000, 5));
  ASSERT_EQ(Keyed({"encrypt", "plain.txt"}).status, 0);
  std::string damaged = Read("plain.zqk");
  damaged.back() ^= 0x5A;
  Write("plain.zqk", damaged);
  const Outcome to_pipe = Keyed({"decrypt", "-c", "plain.zqk"});
  EXPECT_EQ(to_pipe.status, 23);
  EXPECT_FALSE(to_pipe.out.empty());
  EXPECT_THAT(to_pipe.err, HasSubstr(kDiscard));
  fs::remove(Path("plain.txt"));
  const Outcome to_file = Keyed({"decrypt", "plain.zqk", "-o", "out"});
  EXPECT_EQ(to_file.status, 23);
  EXPECT_THAT(to_file.err, ::testing::Not(HasSubstr(kDiscard)));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"key", "plain.zqk"}));
}

// Runs `script` with sh in the test's directory, SKARNEL naming the tool and the keyed
// options in KEY; returns what it wrote to the file "status".
int Shell(const fs::path& dir, const std::string& script) {
  const std::string line = "cd '" + dir.native() +
                           "' && SKARNEL='" SKARNEL_BIN "' KEY='--key-file key' sh -c '" + script +
                           "'";
  const int result = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(result));
  return result;
}

// A reader that goes after 10 bytes ends the tool: by SIGPIPE, or when that is ignored by
// the failed write, with the note on standard error.
TEST_F(PipeCommands, AReaderThatClosesEarlyEndsTheRun) {
  Write("plain.txt", RandomBytes(std::size_t{8} << 20, 9));
  ASSERT_EQ(Keyed({"encrypt", "plain.txt"}).status, 0);
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE");
    signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
    Shell(dir_,
          "{ $SKARNEL decrypt -c plain.zqk $KEY 2>err; echo $? >status; } | head -c 10 >first");
    EXPECT_EQ(Read("first"), Read("plain.txt").substr(0, 10));
    EXPECT_EQ(Read("status"), ignored ? "22\n" : "141\n");
    if (ignored) {
      EXPECT_THAT(Read("err"), HasSubstr(kDiscard));
    }
  }
  signal(SIGPIPE, SIG_IGN);
}

// One value repeated 2^31 - 8 times would make a file no reader takes: refused after the
// counting pass, over the spooled pipe or the named file, before the output file exists.
TEST_F(PipeCommands, InputPastTheLimitFailsBeforeAnyOutput) {
  Write("zeros.bin", "");
  fs::resize_file(Path("zeros.bin"), (std::uintmax_t{1} << 31) - 8);
  const char* const scripts[] = {
      "head -c 2147483640 /dev/zero | TMPDIR=. $SKARNEL encrypt - -o out.zqk $KEY 2>err; "
      "echo $? >status",
      "$SKARNEL encrypt zeros.bin -o out.zqk $KEY 2>err; echo $? >status",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    Shell(dir_, script);
    EXPECT_EQ(Read("status"), "12\n");
    EXPECT_THAT(Read("err"), HasSubstr("File error: Overflow (Error 12)"));
    EXPECT_THAT(Read("err"), HasSubstr("at most 2,147,483,647 bits"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"err", "key", "status", "zeros.bin"}));
  }
}

// Data that does not compress stops the read just past 256 MiB, not at the end of the pipe.
TEST_F(PipeCommands, InputThatCannotFitStopsTheReadThere) {
  Shell(dir_,
        "(head -c 400000000 /dev/urandom && echo >read-all) | "
        "$SKARNEL encrypt - -o out.zqk $KEY 2>err; echo $? >status");
  EXPECT_EQ(Read("status"), "12\n");
  EXPECT_THAT(Read("err"), HasSubstr("standard input is too large for one encrypted file"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"err", "key", "status"}));
}

// --volumes cuts standard input as it arrives: volumes while more follows, one ordinary file
// for an input within one volume; the first volume, or all of them on a walk, decrypt back to
// the input.
TEST_F(PipeCommands, VolumesOfStandardInputJoinBackFromTheFirst) {
  struct Case {
    std::size_t size;
    std::vector<std::string> outputs;
    const char* said;
  };
  const Case cases[] = {
      {2500, {"stdin.001.zqk", "stdin.002.zqk", "stdin.003.zqk"}, "encrypted to 3 volumes"},
      {2000, {"stdin.001.zqk", "stdin.002.zqk"}, "encrypted to 2 volumes"},  // a multiple
      {1000, {"stdin.zqk"}, "within one volume, encrypted to vault/stdin.zqk"},
      {10, {"stdin.zqk"}, "within one volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string input = RandomBytes(c.size, static_cast<std::uint32_t>(c.size));
    const Outcome cut =
        Keyed({"encrypt", "--volumes", "--volume-size", "1000", "-o", "vault/"}, input);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_THAT(cut.err, HasSubstr(c.said));
    ExpectNoKey(cut);
    std::vector<std::string> listing = {"key"};
    for (const std::string& name : c.outputs) listing.push_back("vault/" + name);
    EXPECT_EQ(Listing(), listing);
    const Outcome first = Keyed({"decrypt", "vault/" + c.outputs.front(), "-o", "back/"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Read("back/stdin") == input);
    const Outcome all = Keyed({"decrypt", "-r", "vault", "-o", "walked/"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(Read("walked/vault/stdin") == input);
    for (const char* folder : {"vault", "back", "walked"}) fs::remove_all(Path(folder));
  }
  // --volume-size alone cuts standard input too, and --ext names the set.
  const std::string input = RandomBytes(1500, 5);
  ASSERT_EQ(
      Keyed({"encrypt", "-", "--volume-size", "1000", "--ext", "tar", "-o", "v/"}, input).status,
      0);
  ASSERT_EQ(Keyed({"decrypt", "v/stdin.tar.001.zqk"}).status, 0);
  EXPECT_TRUE(Read("v/stdin.tar") == input);

  // Past 999 volumes the names widen (stdin.1000.zqk), and a set of 1001 stays open whole
  // under a soft limit of 256 open files; a walk joins it with no piece left over.
  Write("many.bin", RandomBytes(1001, 3));
  Shell(dir_,
        "ulimit -S -n 256; $SKARNEL encrypt --volumes --volume-size 1 -o many/ $KEY <many.bin "
        "2>err; echo $? >status");
  EXPECT_EQ(Read("status"), "0\n") << Read("err");
  EXPECT_TRUE(Exists("many/stdin.999.zqk") && Exists("many/stdin.1001.zqk"));
  ASSERT_EQ(Keyed({"decrypt", "-r", "many", "-o", "joined/"}).status, 0);
  EXPECT_TRUE(Read("joined/many/stdin") == Read("many.bin"));
  EXPECT_FALSE(Exists("joined/many/stdin.1001"));
}

// A set of standard input without a volume, without its last or with one of another set is
// refused before anything is written; so is an output the volumes cannot go to, before the
// input is read.
TEST_F(PipeCommands, IncompleteVolumesOfStandardInputAreRefused) {
  const std::string input = RandomBytes(2500, 9);
  for (const char* folder : {"set/", "other/"}) {
    ASSERT_EQ(Keyed({"encrypt", "--volumes", "--volume-size", "1000", "-o", folder}, input).status,
              0);
  }
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"a gap", [&] { fs::remove(Path("vault/stdin.002.zqk")); },
       "volume 2 is missing (stdin.002.zqk)"},
      {"no last volume", [&] { fs::remove(Path("vault/stdin.003.zqk")); },
       "volume 3 is missing (stdin.003.zqk); volume 2 is not the last of its set"},
      {"a foreign volume",
       [&] {
         fs::copy_file(Path("other/stdin.002.zqk"), Path("vault/stdin.002.zqk"),
                       fs::copy_options::overwrite_existing);
       },
       "stdin.002.zqk is not volume 2 of this set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Path("vault"));
    fs::copy(Path("set"), Path("vault"));
    c.spoil();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"decrypt", "vault/stdin.001.zqk", "-o", "back/"},
          std::vector<std::string>{"decrypt", "-r", "vault", "-o", "back/"}}) {
      const Outcome run = Keyed(args);
      EXPECT_EQ(run.status, 65);
      EXPECT_THAT(run.err, HasSubstr(c.says));
      EXPECT_FALSE(Exists("back"));
    }
  }

  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } refusals[] = {
      {{"encrypt", "--volumes"}, 64, "never standard output: name their folder with -o DIR/"},
      {{"encrypt", "--volumes", "-c", "-"}, 64, "never standard output"},
      {{"encrypt", "--volumes", "-o", "out.zqk"}, 64, "end it with / (-o out.zqk/)"},
      {{"encrypt", "--volumes", "-o", "other/"}, 73, "other/stdin.001.zqk exists"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.args.back());
    const Outcome run = Keyed(r.args, input);
    EXPECT_EQ(run.status, r.status);
    EXPECT_THAT(run.err, HasSubstr(r.says));
  }
  EXPECT_FALSE(Exists("out.zqk"));
}

}  // namespace
}  // namespace skarnel::cli_test
