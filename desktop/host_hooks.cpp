/*
 * Ties the component's callbacks to a window for the length of a run. The constructor installs the
 * hooks once; run() then raises its flags, turns the inputs off and calls the work. While the work
 * runs, each yield lets the event loop deliver a click on Cancel, which sets both the local flag
 * and the component's abort.
 */
#include "host_hooks.hpp"

#include <QApplication>
#include <QCursor>

namespace skarnel::desktop {

HostHookAdapter::HostHookAdapter(clsDecryption& obj, RunProgress& progress, QAbstractButton& cancel,
                                 std::function<void(bool)> set_inputs_enabled, QObject* parent)
    : QObject(parent),
      obj_(obj),
      progress_(progress),
      cancel_(cancel),
      set_inputs_enabled_(std::move(set_inputs_enabled)) {
  HostHooks hooks;
  hooks.show_busy_cursor = [this] { showBusyCursor(); };
  hooks.restore_cursor = [this] { restoreCursor(); };
  hooks.yield = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
  hooks.progress = [this](Single percent) {
    // A report that comes outside a run is dropped, so the bar moves only between start() and
    // finishRun().
    if (running_) progress_.report(static_cast<int>(percent));
  };
  obj_.SetHostHooks(std::move(hooks));
  cancel_.setEnabled(false);
  connect(&cancel_, &QAbstractButton::clicked, this, &HostHookAdapter::cancel);
}

void HostHookAdapter::run(int steps, const std::function<void()>& work) {
  running_ = true;
  cancelled_ = false;
  set_inputs_enabled_(false);
  cancel_.setEnabled(true);
  progress_.start(steps);
  // Whatever ends the run, an error that passes through included, the window comes back.
  struct Restore {
    HostHookAdapter& self;
    ~Restore() {
      self.restoreCursor();
      self.cancel_.setEnabled(false);
      self.set_inputs_enabled_(true);
      self.running_ = false;
      self.progress_.finishRun(self.cancelled_);
    }
  };
  {
    Restore restore{*this};
    work();
  }
  // Comes after the guard's scope has closed, so a slot finds running() false and the inputs on
  // again, and may close the window.
  Q_EMIT runFinished();
}

void HostHookAdapter::cancel() {
  if (!running_) return;
  cancelled_ = true;
  obj_.AbortKesmoRun(kTrue);
}

// The component sets and resets one pointer shape; it does not nest them.
void HostHookAdapter::showBusyCursor() {
  if (busy_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busy_ = true;
}

void HostHookAdapter::restoreCursor() {
  if (!busy_) return;
  QApplication::restoreOverrideCursor();
  busy_ = false;
}

}  // namespace skarnel::desktop
