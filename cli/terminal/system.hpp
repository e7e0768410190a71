// What the tool needs of the system beyond the library and the standard library: the
// process's setup, its arguments, standard streams and terminal, the environment's keys and
// the random source. system.cpp serves POSIX systems, system_windows.cpp Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/secret.hpp"

namespace skarnel::cli {

// The process holds keys: it leaves no core dump, and other processes of the user cannot read
// its memory where the system allows that. Standard streams carry bytes unchanged. It may
// open as many files as the system lets it (a set of volumes stays open until put in place).
void PrepareProcess();
// The arguments as UTF-8 (on POSIX systems the bytes as given).
std::vector<std::string> Arguments(int argc, char** argv);
// A descriptor of the file `path` opened for reading, or -1 with errno set.
int OpenToRead(const std::filesystem::path& path);
// Whether the descriptor `fd` (0, 1 or 2) is a terminal or console.
bool IsTerminal(int fd);
// The width of the terminal on standard output; 0 when it is none.
std::size_t TerminalColumns();
// How the terminal on standard error redraws a line in place: with the escape sequence that
// clears the rest of the line, or, on a console that has no escape sequences, by writing
// spaces over what is left of it. Readies the terminal for them.
enum class LineRedraw { kEscapes, kSpaces };
LineRedraw PrepareLineRedraw();
// Writes `utf8` to standard error now: on a console through the console's own output, which
// shows it as a terminal would.
void WriteToStandardError(std::string_view utf8);
// The value of the environment variable `name`, taken out of the environment so that no
// child inherits it and the environment's own copy is wiped; nothing when it is not set.
std::optional<SecretUtf8> TakeEnvironment(const char* name);
// Whether the system's error number `error` says the disk or the user's quota is full.
bool OutOfSpace(int error);
// Fills `bytes` from the system's random source; throws ExitError (internal) when there is
// none.
void SystemRandom(std::span<std::uint8_t> bytes);

}  // namespace skarnel::cli
