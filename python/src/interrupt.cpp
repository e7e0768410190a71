#include "interrupt.hpp"

#include <Python.h>
#include <pybind11/pybind11.h>
#include <signal.h>

#include <atomic>

namespace skarnel::python {
namespace {

unsigned long main_thread = 0;
// Calls in front of the handler: a progress callback may start another call on the main
// thread. All changes are made with the GIL held.
int depth = 0;
struct sigaction previous {};
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int signal, siginfo_t* info, void* context) {
  interrupted.store(true);
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
}

// A handler to stand in front of: Ctrl-C that is ignored stays ignored, and Ctrl-C that ends
// the process still does.
bool Handled(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 ||
         (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

}  // namespace

void NoteMainThread() {
  main_thread = pybind11::module_::import("threading")
                    .attr("main_thread")()
                    .attr("ident")
                    .cast<unsigned long>();
}

InterruptScope::InterruptScope() {
  if (PyThread_get_thread_ident() != main_thread) return;
  if (depth > 0) {
    active_ = true;
    ++depth;
    return;
  }
  struct sigaction current {};
  if (sigaction(SIGINT, nullptr, &current) != 0 || !Handled(current)) return;
  previous = current;
  interrupted.store(false);
  struct sigaction mine {};
  mine.sa_sigaction = OnInterrupt;
  mine.sa_flags = SA_SIGINFO | (current.sa_flags & SA_ONSTACK);
  sigemptyset(&mine.sa_mask);
  if (sigaction(SIGINT, &mine, nullptr) != 0) return;
  active_ = true;
  depth = 1;
}

// A handler the program set meanwhile (from a callback) stays.
InterruptScope::~InterruptScope() {
  if (!active_ || --depth > 0) return;
  struct sigaction current {};
  if (sigaction(SIGINT, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
      current.sa_sigaction == OnInterrupt) {
    sigaction(SIGINT, &previous, nullptr);
  }
}

bool InterruptScope::Interrupted() const {
  return active_ && interrupted.load();
}

}  // namespace skarnel::python
