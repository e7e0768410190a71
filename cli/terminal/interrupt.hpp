// Ctrl-C. The signal handler only raises a flag; the component's yield hook turns it into
// AbortKesmoRun (see commands/component_object.hpp), so a running operation stops at its next
// poll step and writes nothing. A second Ctrl-C ends the process at once.
#pragma once

namespace skarnel::cli {

void InstallInterruptHandler();
bool Interrupted();
// Ends the process the way an unhandled SIGINT would.
[[noreturn]] void DieOfInterrupt();

}  // namespace skarnel::cli
