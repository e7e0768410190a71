// One call of the module that does work. The work runs with the GIL let go, so that other
// Python threads go on meanwhile. The component's hooks reach back into Python only where a
// host asked for it: the progress callback runs with the GIL held on the calling thread
// (where the component runs its poll steps), and a stream's reads and writes take the GIL
// on whichever thread the engine calls them. Ctrl-C on the main thread, an exception out of
// a callback, or a stream that failed stops the work at its next poll step (AbortKesmoRun),
// and that exception reaches the caller once the work has ended.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "interrupt.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel::python {

class Call {
 public:
  // With the GIL held. `progress` is None or a callable taking a whole percentage.
  explicit Call(pybind11::object progress = pybind11::none());
  ~Call();  // with the GIL held
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // Hooks for `obj` that stop it as told above; `yield`, when given, runs first at each
  // poll step.
  HostHooks HooksFor(clsDecryption& obj, std::function<void()> yield = nullptr);

  // Runs `work` with the GIL let go. Then raises, before anything `work` raised, the
  // exception kept, or what Python makes of Ctrl-C (KeyboardInterrupt, unless the program
  // handles SIGINT itself).
  template <class Work>
  void Run(Work&& work) {
    try {
      pybind11::gil_scoped_release released;
      std::forward<Work>(work)();
    } catch (...) {
      Finish();
      throw;
    }
    Finish();
  }

  // Whether the work is to stop: what it made is not to be put in place. Any thread.
  bool Stopping() const { return stop_.load() || interrupt_.Interrupted(); }

  // Keeps the exception being handled (a callback's, with the GIL held) for Finish, and
  // stops the work.
  void Keep(pybind11::error_already_set&& error);

 private:
  // With the GIL held, once the work has ended.
  void Finish();
  void Progress(Single percent);

  pybind11::object progress_;
  InterruptScope interrupt_;
  std::atomic<bool> stop_{false};
  std::mutex kept_mutex_;
  std::optional<pybind11::error_already_set> kept_;
};

}  // namespace skarnel::python
