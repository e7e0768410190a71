// Asking for a secret on the controlling terminal (/dev/tty) with echo turned off.
#pragma once

#include <optional>

#include "commands/secret.hpp"

namespace skarnel::cli {

// Shows `prompt` and reads one line. Returns nothing when there is no terminal to ask on.
// Ctrl-C at the prompt restores the terminal and ends the process as the signal would.
// Throws ExitError (usage) for a reply that is not UTF-8 or an end of input.
std::optional<Secret> AskSecret(const char* prompt);

}  // namespace skarnel::cli
