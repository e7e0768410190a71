// Whole-stream input and output of the text and raw commands, and of verify.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace skarnel::cli {

// Standard input when `path` is empty or "-". Throws ExitError: 4 for a file that cannot
// be opened, 65 for one that is not a regular file or cannot be read.
std::vector<std::uint8_t> ReadAll(const std::string& path);
// Standard output when `path` is empty or "-". A file is written as an OutputFile, so that
// no part of it is ever left behind; an existing one is replaced only with `force`
// (ExitError 73). An output that cannot be written throws ExitError `failure_status` with
// the system's reason.
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& data, bool force,
              int failure_status);
// Writes `bytes` to `fd`, going on after interruptions; returns how many went out, fewer
// than all when a write failed (errno tells why).
std::size_t WriteFd(int fd, std::span<const std::uint8_t> bytes);
// Throws ExitError 65 when encrypted bytes would go to a terminal: `path` names standard
// output (empty or "-") and that is a terminal, unless `force`.
void RefuseEncryptedToTerminal(const std::string& path, bool force);

}  // namespace skarnel::cli
