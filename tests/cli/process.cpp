/*
 * Starts the tool as a child process, gathers what it prints and reduces its end to one status
 * number. The child half of each start sets up its descriptors and goes through Exec, which never
 * returns; the parent half reads with Drain until nothing more comes, then calls Reap. RunTool and
 * RunToolOnPty do this within one call, while Background keeps the process id, the pipe and the
 * text gathered so far between calls, and its destructor ends a run that was not waited for.
 */
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace skarnel::cli_test {
namespace {

// Runs in the forked child. The pointer arrays point into the string vectors, so these must stay
// unchanged until execve. Failure leaves through _exit, which skips the exit handlers and buffered
// output inherited from the test process.
[[noreturn]] void Exec(const Invocation& run) {
  if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(127);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  env.insert(env.end(), run.env.begin(), run.env.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {SKARNEL_BIN};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execve(SKARNEL_BIN, argv.data(), envp.data());
  _exit(127);
}

// Exit statuses pass unchanged; death by signal 9 gives 128 + 9 = 137.
int StatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

int Reap(pid_t pid) {
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  return StatusOf(wait_status);
}

// Appends what `fd` has to `to`; false at its end.
bool Drain(int fd, std::string& to) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  to.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

Outcome RunTool(const Invocation& run, const std::string& out_file) {
  // Without this, writing to a tool that has stopped reading would kill the test process; now the
  // write fails and the loop closes the pipe.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out_file.empty() ? out[1] : open(out_file.c_str(), O_WRONLY), 1);
    dup2(err[1], 2);
    // The child must drop its own copy of in[1], or its standard input would never reach end of
    // file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    Exec(run);
  }
  close(in[0]);
  // While the parent holds a write end open, reading the other end never reports the end of the
  // output.
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  std::size_t written = 0;
  int to_child = in[1];
  if (run.input.empty()) close(to_child), to_child = -1;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    // All three pipes are served together, so neither process can block on a full pipe while the
    // other waits. poll skips an entry whose descriptor is -1.
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                     {err_open ? err[0] : -1, POLLIN, 0},
                     {to_child, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[0].revents) out_open = Drain(out[0], outcome.out);
    if (fds[1].revents) err_open = Drain(err[0], outcome.err);
    if (to_child >= 0 && fds[2].revents) {
      const ssize_t n = write(to_child, run.input.data() + written, run.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == run.input.size()) close(to_child), to_child = -1;
    }
  }
  if (to_child >= 0) close(to_child);
  close(out[0]);
  close(err[0]);
  outcome.status = Reap(pid);
  return outcome;
}

PtyOutcome RunToolOnPty(const Invocation& run, const std::vector<PtyStep>& steps) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) Exec(run);
  PtyOutcome outcome;
  std::size_t searched = 0;
  auto step = steps.begin();
  for (;;) {
    if (!Drain(master, outcome.transcript)) break;  // EIO once the tool has gone
    if (step == steps.end()) continue;
    const auto found = outcome.transcript.find(step->expect, searched);
    if (found == std::string::npos) continue;
    // The next step looks only past this match, so an earlier prompt cannot satisfy it again.
    searched = found + step->expect.size();
    if (write(master, step->type.data(), step->type.size()) < 0) break;
    ++step;
  }
  close(master);
  outcome.status = Reap(pid);
  return outcome;
}

Background::Background(const Invocation& run) {
  int err[2];
  if (pipe(err) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(null);
    close(err[0]);
    close(err[1]);
    Exec(run);
  }
  close(err[1]);
  err_fd_ = err[0];
}

Background::~Background() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(pid_);
  }
  if (err_fd_ >= 0) close(err_fd_);
}

bool Background::WaitForError(const std::string& text) {
  while (err_.find(text) == std::string::npos) {
    if (!Drain(err_fd_, err_)) return false;
  }
  return true;
}

void Background::Signal(int signal) {
  kill(pid_, signal);
}

Outcome Background::Wait() {
  // Reading to the end before reaping keeps the tool from blocking on a full pipe while this
  // process waits for it.
  while (Drain(err_fd_, err_)) {
  }
  Outcome outcome;
  outcome.status = Reap(pid_);
  outcome.err = err_;
  // The process is reaped and its number may be reused, so the destructor must not signal it.
  pid_ = -1;
  return outcome;
}

}  // namespace skarnel::cli_test
