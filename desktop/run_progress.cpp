/*
 * Gives each step 100 units of one range; every move goes through advanceTo, which refuses to go
 * back.
 */
#include "run_progress.hpp"

#include <algorithm>

namespace skarnel::desktop {

namespace {
constexpr int kStepWidth = 100;
}

RunProgress::RunProgress(QWidget* parent) : QProgressBar(parent) {
  setAccessibleName(tr("Progress"));
  setTextVisible(true);
  setRange(0, kStepWidth);
  setValue(0);
}

void RunProgress::start(int steps) {
  step_ = 0;
  setRange(0, std::max(1, steps) * kStepWidth);
  setValue(0);
}

void RunProgress::beginStep(int index) {
  step_ = index;
  advanceTo(step_ * kStepWidth);
}

void RunProgress::report(int percent) {
  // In step 2 a report of 45 gives 245; a closing report of 0 gives 200 and is ignored.
  advanceTo(step_ * kStepWidth + std::clamp(percent, 0, kStepWidth));
}

void RunProgress::finishStep() {
  advanceTo((step_ + 1) * kStepWidth);
}

void RunProgress::advanceTo(int value) {
  if (value > this->value()) setValue(std::min(value, maximum()));
}

}  // namespace skarnel::desktop
