/*
 * Moves whole inputs and outputs between memory and files or the standard streams, and turns each
 * failure into an ExitError that carries an exit status and a reason. A stream is written piece by
 * piece through WriteFd, so part of the data may be out before a failure; a file goes through
 * WriteOutputFile instead. WriteAll does not look for a terminal itself: a caller with encrypted
 * bytes has to call RefuseEncryptedToTerminal first.
 */
#include "commands/io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/exit_status.hpp"
#include "skarnel/error.hpp"
#include "skarnel/output_file.hpp"
#include "terminal/system.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

bool IsStream(const std::string& path) {
  return path.empty() || path == "-";
}

// Call it right after the call that failed: a later system call, such as close, may overwrite
// errno.
std::string Reason() {
  return std::strerror(errno);
}

}  // namespace

std::size_t WriteFd(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero ends the loop too, since a descriptor that takes nothing would otherwise be tried
    // forever.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  const int fd = IsStream(path) ? STDIN_FILENO : OpenToRead(PathFromUtf8(path));
  if (fd < 0) throw ExitError(exit_status::kSourceNotFound, ShownName(path) + ": " + Reason());
  struct stat st {};
  // Checked on the open descriptor, so the answer holds for the very file read below. Standard
  // input is exempt, as it may well be a pipe.
  if (fd != STDIN_FILENO && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    throw ExitError(exit_status::kWrongKind, ShownName(path) + ": not a regular file");
  }
  std::vector<std::uint8_t> data;
  // The size is only a hint for the allocation; the loop reads to the end of the file even if it
  // has grown.
  if (fd != STDIN_FILENO) data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string reason = Reason();
      if (fd != STDIN_FILENO) close(fd);
      throw ExitError(exit_status::kWrongKind,
                      (IsStream(path) ? "standard input" : ShownName(path)) + ": " + reason);
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  if (fd != STDIN_FILENO) close(fd);
  return data;
}

void RefuseEncryptedToTerminal(const std::string& path, bool force) {
  if (force || !IsStream(path) || !IsTerminal(STDOUT_FILENO)) return;
  throw ExitError(exit_status::kWrongKind,
                  "will not write encrypted data to a terminal (use -o FILE or a pipe, or "
                  "--force)");
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& data, bool force,
              int failure_status) {
  if (IsStream(path)) {
    if (WriteFd(STDOUT_FILENO, data) != data.size()) {
      throw ExitError(failure_status, "standard output: " + Reason());
    }
    return;
  }
  const WriteResult written = WriteOutputFile(
      PathFromUtf8(path), data, force ? ExistingOutput::kReplace : ExistingOutput::kRefuse);
  // Told apart first, because an existing file has its own status and advice whatever
  // `failure_status` the caller chose.
  if (written.error == error_number::kFileAlreadyExists) {
    throw ExitError(exit_status::kCannotWrite,
                    ShownName(path) + " exists (use --force to replace it)");
  }
  if (!written) throw ExitError(failure_status, ShownName(path) + ": " + written.hint);
}

}  // namespace skarnel::cli
