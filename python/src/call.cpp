#include "call.hpp"

namespace py = pybind11;

namespace skarnel::python {

Call::Call(py::object progress) : progress_(std::move(progress)) {}

Call::~Call() = default;

HostHooks Call::HooksFor(clsDecryption& obj, std::function<void()> yield) {
  HostHooks hooks;
  hooks.yield = [this, &obj, yield = std::move(yield)] {
    if (yield) yield();
    if (Stopping()) obj.AbortKesmoRun(kTrue);
  };
  if (!progress_.is_none()) hooks.progress = [this](Single percent) { Progress(percent); };
  return hooks;
}

void Call::Progress(Single percent) {
  if (stop_.load()) return;
  py::gil_scoped_acquire held;
  try {
    progress_(static_cast<int>(percent));
  } catch (py::error_already_set& error) {
    Keep(std::move(error));
  }
}

void Call::Keep(py::error_already_set&& error) {
  std::lock_guard lock(kept_mutex_);
  if (!kept_) kept_.emplace(std::move(error));
  stop_.store(true);
}

void Call::Finish() {
  {
    std::lock_guard lock(kept_mutex_);
    if (kept_) {
      py::error_already_set error = std::move(*kept_);
      kept_.reset();
      throw error;
    }
  }
  if (interrupt_.Interrupted() && PyErr_CheckSignals() != 0) throw py::error_already_set();
}

}  // namespace skarnel::python
