/*
 * Draws one bar on standard error for the average progress of several units, with a mutex guarding
 * the shared percentages. Begin sets the units and the start time, Report raises a unit and
 * redraws when the whole percentage changes, and End clears the bar.
 */
#include "progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace skarnel::cli {
namespace {

constexpr auto kMoment = std::chrono::milliseconds(250);
constexpr int kWidth = 30;

}  // namespace

ProgressBar::ProgressBar(bool enabled, bool terminal) : enabled_(enabled), terminal_(terminal) {}

void ProgressBar::Begin(std::size_t units, std::string label) {
  std::lock_guard lock(mutex_);
  percent_.assign(units, 0);
  label_ = std::move(label);
  start_ = std::chrono::steady_clock::now();
  // -1 means that no bar is on the screen; DrawLocked and ClearLocked keep this up to date.
  drawn_ = -1;
}

void ProgressBar::Report(std::size_t unit, double percent) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (unit >= percent_.size() || !std::isfinite(percent)) return;
  const int p = std::clamp(static_cast<int>(percent), 0, 100);
  // A late or repeated report cannot move a unit back.
  if (p <= percent_[unit]) return;
  percent_[unit] = p;
  // Work that ends within the first 250 ms shows no bar.
  if (std::chrono::steady_clock::now() - start_ < kMoment) return;
  const int overall = OverallLocked();
  if (overall != drawn_) DrawLocked(overall);
}

void ProgressBar::Complete(std::size_t unit) {
  Report(unit, 100);
}

void ProgressBar::End() {
  std::lock_guard lock(mutex_);
  ClearLocked();
  percent_.clear();
}

void ProgressBar::Print(const std::function<void()>& print) {
  std::lock_guard lock(mutex_);
  const int shown = drawn_;
  ClearLocked();
  print();
  std::fflush(stderr);
  if (shown >= 0) DrawLocked(shown);
}

int ProgressBar::OverallLocked() const {
  if (percent_.empty()) return 0;
  const long sum = std::accumulate(percent_.begin(), percent_.end(), 0L);
  return static_cast<int>(sum / static_cast<long>(percent_.size()));
}

void ProgressBar::DrawLocked(int overall) {
  // At 50 percent, 50 * 30 / 100 fills 15 cells; 99 fills 29, so only 100 fills the bar.
  const int filled = overall * kWidth / 100;
  std::string bar(filled, '#');
  bar.append(kWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %3d%% %s", bar.c_str(), overall, label_.c_str());
  std::fflush(stderr);
  drawn_ = overall;
}

void ProgressBar::ClearLocked() {
  if (drawn_ < 0) return;
  std::fputs(terminal_ ? "\r\x1b[K" : "\n", stderr);
  std::fflush(stderr);
  drawn_ = -1;
}

}  // namespace skarnel::cli
