/*
 * Maps a run onto one bar with 100 units per step, and derives speed and time left from bytes done
 * over elapsed time. A run goes through start, then beginStep, report and finishStep for each
 * step, then finishRun. Since start zeroes the byte total, setTotalBytes has to follow it.
 */
#include "run_progress.hpp"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace skarnel::desktop {

namespace {
constexpr int kStepWidth = 100;
}

QString DescribeSpeed(double bytes_per_second) {
  return RunProgress::tr("%1/s").arg(
      QLocale().formattedDataSize(std::llround(bytes_per_second), 1, QLocale::DataSizeSIFormat));
}

QString DescribeTimeLeft(double seconds) {
  // At least 1, so the text never says 0 s; 3725 seconds give 1 h 2 min.
  const auto whole = std::max<long long>(1, std::llround(seconds));
  if (whole < 60) return RunProgress::tr("about %1 s left").arg(whole);
  if (whole < 3600) {
    return RunProgress::tr("about %1 min %2 s left").arg(whole / 60).arg(whole % 60);
  }
  return RunProgress::tr("about %1 h %2 min left").arg(whole / 3600).arg(whole / 60 % 60);
}

RunProgress::RunProgress(QWidget* parent) : QProgressBar(parent) {
  setAccessibleName(tr("Progress"));
  setTextVisible(true);
  setRange(0, kStepWidth);
  setValue(0);
}

void RunProgress::start(int steps) {
  step_ = 0;
  name_.clear();
  step_bytes_ = bytes_before_ = total_bytes_ = 0;
  clock_.start();
  setFormat(QStringLiteral("%p%"));
  // At least one step, because a range of 0 to 0 would turn the bar into a busy indicator.
  setRange(0, std::max(1, steps) * kStepWidth);
  setValue(0);
}

void RunProgress::beginStep(int index, const QString& name, qint64 bytes) {
  step_ = index;
  name_ = name;
  step_bytes_ = bytes;
  advanceTo(step_ * kStepWidth);
  // Needed even though advanceTo describes too: after the previous finishStep the bar already
  // stands at this value, so advanceTo returns early.
  describe();
}

void RunProgress::report(int percent) {
  advanceTo(step_ * kStepWidth + std::clamp(percent, 0, kStepWidth));
}

void RunProgress::finishStep() {
  // Must precede the byte bookkeeping: describe counts the current step's bytes itself, and adding
  // them first would count them twice.
  advanceTo((step_ + 1) * kStepWidth);
  bytes_before_ += step_bytes_;
  step_bytes_ = 0;
}

void RunProgress::finishRun(bool cancelled) {
  if (cancelled) return start(0);
  const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
  if (name_.isEmpty() || bytes_before_ == 0 || seconds <= 0)
    return setFormat(QStringLiteral("%p%"));
  name_.clear();
  setFormat(tr("Done · %1").arg(DescribeSpeed(static_cast<double>(bytes_before_) / seconds)));
}

void RunProgress::advanceTo(int value) {
  // Drops lower values, such as a closing report of 0.
  if (value <= this->value()) return;
  setValue(std::min(value, maximum()));
  describe();
}

void RunProgress::describe() {
  if (name_.isEmpty()) return;
  QString text = tr("%1: %p%").arg(name_);
  // With 1000 bytes before, step 1 of 2000 bytes and value 150, within is 0.5 and done is 2000.
  const double within = std::clamp(value() - step_ * kStepWidth, 0, kStepWidth) / 100.0;
  const double done =
      static_cast<double>(bytes_before_) + within * static_cast<double>(step_bytes_);
  const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
  if (done > 0 && seconds > 0) {
    const double speed = done / seconds;
    text += QStringLiteral(" · ") + DescribeSpeed(speed);
    if (total_bytes_ > done) {
      text += QStringLiteral(" · ") +
              DescribeTimeLeft((static_cast<double>(total_bytes_) - done) / speed);
    }
  }
  setFormat(text);
}

}  // namespace skarnel::desktop
