// Checks of the raw arguments before the parser sees them, so that a mistake never acts and a
// secret typed on the command line is never repeated back.
#pragma once

#include <string>
#include <vector>

namespace skarnel::cli {

// The commands the first word may name.
extern const std::vector<std::string> kCommandNames;

// Throws ExitError (usage) when an argument tries to give a key on the command line
// (--key, --password, --passphrase, -k, -p, with or without a value), without repeating
// what follows it; or when the first word is neither a command nor a file that exists and
// looks like a command (no "/", no "."), suggesting the nearest command.
// `skarnel help [COMMAND...]` becomes `skarnel [COMMAND...] --help`.
std::vector<std::string> GuardArguments(std::vector<std::string> args);

}  // namespace skarnel::cli
