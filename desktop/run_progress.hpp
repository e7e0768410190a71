// The progress of a run of one or more steps (a text, or each file of a list). The
// component reports each operation's phases in their own ranges, which overlap (decryption
// 0 to 50, then decompression from 45) and end with a report of 0; the bar shows the
// furthest point reached and never goes back within a run.
#pragma once

#include <QProgressBar>

namespace skarnel::desktop {

class RunProgress : public QProgressBar {
  Q_OBJECT

 public:
  explicit RunProgress(QWidget* parent = nullptr);

  // A new run of `steps` steps, from 0.
  void start(int steps);
  // Step `index` (from 0) begins; its reports count from there.
  void beginStep(int index);
  // A whole percentage of the current step's operation.
  void report(int percent);
  // The current step is done, whatever it reported.
  void finishStep();

 private:
  void advanceTo(int value);

  int step_ = 0;
};

}  // namespace skarnel::desktop
