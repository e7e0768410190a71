// Running the skarnel binary from a test: with pipes, with a pseudo-terminal, or in the
// background to be signalled. Every run starts a new session, so the tool has no terminal
// to ask on unless it is given the pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace skarnel::cli_test {

struct Invocation {
  std::vector<std::string> args;
  std::string input;             // standard input
  std::vector<std::string> env;  // NAME=value added to a clean environment
  std::string cwd;               // empty: the test's own
};

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// With `out_file`, standard output goes to that file instead.
Outcome RunTool(const Invocation& run, const std::string& out_file = {});

// A run on a pseudo-terminal. Each step waits until the terminal shows `expect`, then types
// `type`; `transcript` is everything the terminal showed.
struct PtyStep {
  std::string expect;
  std::string type;
};
struct PtyOutcome {
  int status = -1;
  std::string transcript;
};
PtyOutcome RunToolOnPty(const Invocation& run, const std::vector<PtyStep>& steps);

// A run in the background; standard error is collected as it comes.
class Background {
 public:
  explicit Background(const Invocation& run);
  ~Background();
  // Reads standard error until it holds `text`; false if the tool ended first.
  bool WaitForError(const std::string& text);
  void Signal(int signal);
  pid_t pid() const { return pid_; }
  Outcome Wait();

 private:
  pid_t pid_ = -1;
  int err_fd_ = -1;
  std::string err_;
};

}  // namespace skarnel::cli_test
