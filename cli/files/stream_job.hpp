// File commands on pipes: "-" as the one input reads standard input, and -c or -o - write
// the result to standard output.
//
// Standard output gets the data as it is made, so a failure found at the end (a bad
// checksum, a wrong trailer, an abort) comes after part of it went out: the run then ends
// with its status and says on standard error that the output is incomplete and must be
// discarded. An output file keeps its rule of all or nothing. Encrypted data is never
// written to a terminal unless --force asks for it.
#pragma once

#include "commands/options.hpp"
#include "files/plan.hpp"
#include "terminal/console.hpp"

namespace skarnel::cli {

// True when the command reads standard input or writes standard output.
bool UsesPipes(const Options& options);

// Runs encrypt or decrypt (`mode`) on pipes; returns the exit status.
int RunOnPipes(const Options& options, Mode mode, Console& console);

}  // namespace skarnel::cli
