// The progress of a run of one or more steps (a text, or each file of a list). The
// component reports each operation's phases in their own ranges, which overlap (decryption
// 0 to 50, then decompression from 45) and end with a report of 0; the bar shows the
// furthest point reached and never goes back within a run. Its text names the current step
// and, from the bytes done so far, the speed and the time left.
#pragma once

#include <QElapsedTimer>
#include <QProgressBar>

namespace skarnel::desktop {

class RunProgress : public QProgressBar {
  Q_OBJECT

 public:
  explicit RunProgress(QWidget* parent = nullptr);

  // A new run of `steps` steps, from 0.
  void start(int steps);
  // The run's steps hold `bytes` in all.
  void setTotalBytes(qint64 bytes) { total_bytes_ = bytes; }
  // Step `index` (from 0) begins, on `name` of `bytes`; its reports count from there.
  void beginStep(int index, const QString& name = QString(), qint64 bytes = 0);
  // A whole percentage of the current step's operation.
  void report(int percent);
  // The current step is done, whatever it reported.
  void finishStep();
  // The run has ended: cancelled, the bar is empty again; else it says how fast it went.
  void finishRun(bool cancelled);

 private:
  void advanceTo(int value);
  void describe();

  int step_ = 0;
  QString name_;
  qint64 step_bytes_ = 0;
  qint64 bytes_before_ = 0;  // of the steps before the current one
  qint64 total_bytes_ = 0;
  QElapsedTimer clock_;
};

// A rate and a time left as the bar shows them: "1.5 MB/s", "about 2 min 5 s left".
QString DescribeSpeed(double bytes_per_second);
QString DescribeTimeLeft(double seconds);

}  // namespace skarnel::desktop
