// What the POSIX file layer's sources share: a descriptor that closes itself, the failure
// of a call as the run-time error of its kind, and a system call checked and retried.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/file_faults.hpp"

namespace skarnel::platform {

// Raises the run-time error of the kind of the errno value `error`, met on `name`.
[[noreturn]] void Fail(int error, const std::filesystem::path& name);

// Runs a system call of kind `op` (which returns -1 and sets errno on failure), or fails it
// as injected; retries on EINTR.
template <class Call>
auto Checked(FileOp op, const std::filesystem::path& name, Call&& call) {
  if (int injected = TakeFault(op)) Fail(injected, name);
  for (;;) {
    auto result = call();
    if (result != -1) return result;
    if (errno != EINTR) Fail(errno, name);
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes now, so that a failure of the close can be reported.
  int Close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

}  // namespace skarnel::platform
