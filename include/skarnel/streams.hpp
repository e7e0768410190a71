// Files without a name for the file engine: a source read once, front to back (a pipe,
// standard input), and a destination written front to back (a pipe, standard output).
//
// A source stream is read whole into an unnamed temporary file (mode 0600, in TMPDIR, else
// /tmp) before the operation starts, never into memory; the file goes when the call ends.
// A destination stream gets the output as it is made. A failure found at the end (a bad
// checksum, a wrong trailer, an abort) then comes after part of the output went out: the
// host must tell its user that the output is incomplete and must be discarded. Output to a
// named file keeps its rule of all or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <utility>

namespace skarnel {

// Fills the start of `buffer` with the stream's next bytes and returns how many; 0 at its
// end. A failed read throws RuntimeError, which ends the call with status 12 or 22. Called on
// the caller's thread, before the operation starts.
using StreamReader = std::function<std::size_t(std::span<std::uint8_t> buffer)>;
// Takes all of `bytes`; false when the stream takes no more (closed or failed). The call
// then writes nothing further and ends with status 12 or 22, "Device I/O error". On a long
// file it is called on one of the operation's worker threads (the cipher's when encrypting,
// the decoder's when decrypting) while the host's hooks run on the caller's: one call at a
// time, all of them over before the operation returns.
using StreamWriter = std::function<bool(std::span<const std::uint8_t> bytes)>;

// What the native-path file operations do when the output name already exists.
enum class ExistingOutput { kReplace, kRefuse };

// Where a file operation reads: a named file, or a stream when `stream` is set. Of a named
// file, a stretch only: `length` bytes from `offset` on (-1: to its end), as for a volume.
struct FileInput {
  FileInput(std::filesystem::path name) : path(std::move(name)) {}  // NOLINT: a name is one
  FileInput(const char* name) : path(name) {}                       // NOLINT
  FileInput(StreamReader reader) : stream(std::move(reader)) {}     // NOLINT
  std::filesystem::path path;
  StreamReader stream;
  std::int64_t offset = 0;
  std::int64_t length = -1;
};

// Where it writes: a named file, or a stream when `stream` is set. An empty name with no
// stream means no output.
struct FileOutput {
  FileOutput() = default;
  FileOutput(std::filesystem::path name) : path(std::move(name)) {}  // NOLINT
  FileOutput(const char* name) : path(name) {}                       // NOLINT
  FileOutput(StreamWriter writer) : stream(std::move(writer)) {}     // NOLINT
  bool empty() const { return path.empty() && !stream; }
  std::filesystem::path path;
  StreamWriter stream;
};

}  // namespace skarnel
