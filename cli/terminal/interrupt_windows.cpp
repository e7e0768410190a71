#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "terminal/interrupt.hpp"

namespace skarnel::cli {
namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own. The first Ctrl-C (or Ctrl-Break) only raises the flag; a
// second one ends the process, as the second SIGINT does elsewhere.
BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (interrupted.exchange(true)) DieOfInterrupt();
  return TRUE;
}

}  // namespace

void InstallInterruptHandler() {
  ::SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

bool Interrupted() {
  return interrupted.load();
}

void DieOfInterrupt() {
  // The status a POSIX shell gives a process that SIGINT ended.
  ::TerminateProcess(::GetCurrentProcess(), 130);
  std::_Exit(130);
}

}  // namespace skarnel::cli
