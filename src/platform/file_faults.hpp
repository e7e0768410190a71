// The tests' seam into the file layer: an operation of a kind can be made to fail with a
// chosen errno value, or to run an action first. Only test builds (SKARNEL_FILE_FAULTS) have
// the table behind it; in the library TakeFault is nothing and costs nothing.
#pragma once

#include <functional>

namespace skarnel::platform {

// kRead is a read from an open file, kCreate the creation of the new file (where EOPNOTSUPP
// stands for a file system without unnamed files), kFlush its flush to disk, and kRename the
// step that gives it the output name (with kReplace, after its link to a fresh name beside
// the output; on Windows EOPNOTSUPP stands for a file system that renames no file through
// its handle).
enum class FileOp { kLength, kRead, kCreate, kWrite, kFlush, kRename, kDelete };

#if SKARNEL_FILE_FAULTS
// Runs the injected action of this operation of kind `op`; returns the injected errno value,
// or 0.
int TakeFault(FileOp op);

// The operation of kind `op` after the next `skip` ones fails with `error` (an errno value).
void InjectFileFault(FileOp op, int error, int skip = 0);
// Before the operation of kind `op` after the next `skip` ones, `action` runs on the thread
// that makes it (to change a file another process would change); the operation then goes on.
void InjectFileAction(FileOp op, std::function<void()> action, int skip = 0);
void ClearFileFaults();
#else
inline int TakeFault(FileOp) {
  return 0;
}
#endif

}  // namespace skarnel::platform
