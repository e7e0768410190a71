// The component's host hooks, made real for a window: the busy cursor is the application's
// wait cursor; a yield runs the event loop, with the window's inputs disabled except
// Cancel, so that nothing can start another operation on the object meanwhile; progress
// drives the run's bar; Cancel sets AbortKesmoRun, which the running operation sees at its
// next poll step and ends with status 11 or 21, nothing written.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <functional>

#include "run_progress.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel::desktop {

class HostHookAdapter : public QObject {
  Q_OBJECT

 public:
  // `set_inputs_enabled` turns every input of the window but `cancel` off and on again.
  HostHookAdapter(clsDecryption& obj, RunProgress& progress, QAbstractButton& cancel,
                  std::function<void(bool)> set_inputs_enabled, QObject* parent = nullptr);

  // One run of `steps` steps on the object; `work` calls the operations. Runs do not nest.
  void run(int steps, const std::function<void()>& work);
  bool running() const { return running_; }
  // Whether Cancel was pressed during the current run: a run of many steps stops there.
  bool cancelled() const { return cancelled_; }
  void cancel();

 Q_SIGNALS:
  void runFinished();

 private:
  void showBusyCursor();
  void restoreCursor();

  clsDecryption& obj_;
  RunProgress& progress_;
  QAbstractButton& cancel_;
  std::function<void(bool)> set_inputs_enabled_;
  bool running_ = false;
  bool cancelled_ = false;
  bool busy_ = false;
};

}  // namespace skarnel::desktop
