/*
 * Prompts for a secret on the terminal opened by name, so redirected standard streams play no
 * part. AskSecret turns echo off through EchoOff, gathers bytes with ReadLine and judges them only
 * after the guard's scope has ended. The terminal is thus back in its saved state before fd is
 * closed, an error is thrown or an interrupt ends the process.
 */
#include "terminal/tty_prompt.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "commands/exit_status.hpp"
#include "terminal/interrupt.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

void WriteAll(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(fd, text, left);
    // A signal before any byte was written is no failure; the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The terminal with echo off for as long as it lives.
class EchoOff {
 public:
  EchoOff(int fd, const termios& saved) : fd_(fd), saved_(saved) {
    termios quiet = saved;
    // Only ECHO is cleared: line editing stays as the saved mode had it.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd_, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    tcsetattr(fd_, TCSANOW, &saved_);
    WriteAll(fd_, "\n");
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_;
};

enum class LineEnd { kNewline, kEndOfInput, kInterrupt };

LineEnd ReadLine(int fd, SecretUtf8& line) {
  for (;;) {
    char c;
    const ssize_t n = read(fd, &c, 1);
    // A signal that is not the interrupt, such as a window resize, just resumes the read.
    if (n < 0 && errno == EINTR) {
      if (Interrupted()) return LineEnd::kInterrupt;
      continue;
    }
    if (n <= 0) return LineEnd::kEndOfInput;
    if (c == '\n') return LineEnd::kNewline;
    line.push_back(c);
  }
}

}  // namespace

std::optional<Secret> AskSecret(const char* prompt) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return std::nullopt;
  }
  SecretUtf8 line;
  line.reserve(4096);
  LineEnd end;
  {
    EchoOff echo_off(fd, saved);
    WriteAll(fd, prompt);
    end = ReadLine(fd, line);
  }
  close(fd);
  if (end == LineEnd::kInterrupt) DieOfInterrupt();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  SecretText text;
  const bool utf8 = SecretTextFromUtf8(line, text);
  // Text typed before the end of input is not taken as a key, even when it is valid UTF-8.
  if (end != LineEnd::kNewline) {
    throw ExitError(exit_status::kUsage, "no key given: the terminal input ended");
  }
  if (!utf8) throw ExitError(exit_status::kUsage, "the key typed is not UTF-8 text");
  return Secret(std::move(text));
}

}  // namespace skarnel::cli
