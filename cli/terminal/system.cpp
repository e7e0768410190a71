#include "terminal/system.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/exit_status.hpp"

namespace skarnel::cli {

void PrepareProcess() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Every volume of a set stays open until all are put in place: the hard limit of open
  // files, not the soft one (1024 on most systems), bounds a set.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

int OpenToRead(const std::filesystem::path& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

std::size_t TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) return size.ws_col;
  return 0;
}

LineRedraw PrepareLineRedraw() {
  return LineRedraw::kEscapes;
}

void WriteToStandardError(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

std::optional<SecretUtf8> TakeEnvironment(const char* name) {
  char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Read once, then gone: /proc/PID/environ, which shows the environment's first memory,
  // holds it no more.
  SecretUtf8 bytes(value);
  ::unsetenv(name);
  SecureWipe(value - std::strlen(name) - 1, std::strlen(value) + std::strlen(name) + 1);
  return bytes;
}

bool OutOfSpace(int error) {
  return error == ENOSPC || error == EDQUOT;
}

void SystemRandom(std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = getrandom(bytes.data(), bytes.size(), 0);
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      throw ExitError(exit_status::kInternal,
                      std::string("no random source: ") + std::strerror(errno));
    }
  }
}

}  // namespace skarnel::cli
