#include "files/progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace skarnel::cli {
namespace {

constexpr auto kMoment = std::chrono::milliseconds(250);
constexpr double kRateAfterSeconds = 1;
constexpr int kWidth = 30;

}  // namespace

ProgressBar::ProgressBar(bool enabled, bool terminal) : enabled_(enabled), terminal_(terminal) {}

void ProgressBar::Begin(std::size_t units, std::string label, std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  percent_.assign(units, 0);
  label_ = std::move(label);
  bytes_ = bytes;
  start_ = std::chrono::steady_clock::now();
  drawn_ = -1;
}

void ProgressBar::Report(std::size_t unit, double percent) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (unit >= percent_.size() || !std::isfinite(percent)) return;
  const int p = std::clamp(static_cast<int>(percent), 0, 100);
  if (p <= percent_[unit]) return;
  percent_[unit] = p;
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
  if (shown >= 0 && terminal_) DrawLocked(shown);
}

int ProgressBar::OverallLocked() const {
  if (percent_.empty()) return 0;
  const long sum = std::accumulate(percent_.begin(), percent_.end(), 0L);
  return static_cast<int>(sum / static_cast<long>(percent_.size()));
}

void ProgressBar::DrawLocked(int overall) {
  const int filled = overall * kWidth / 100;
  std::string bar(filled, '#');
  bar.append(kWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %3d%% %s%s%s", bar.c_str(), overall, label_.c_str(),
               RateLocked(overall).c_str(), terminal_ ? "\x1b[K" : "");
  std::fflush(stderr);
  drawn_ = overall;
}

std::string ProgressBar::RateLocked(int overall) const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (bytes_ == 0 || overall <= 0 || seconds < kRateAfterSeconds) return {};
  const double done = static_cast<double>(bytes_) * overall / 100;
  const double left = seconds * (100 - overall) / overall;
  const long whole = std::lround(left);
  char text[64];
  std::snprintf(text, sizeof text, "  %.1f MB/s  %ld:%02ld left", done / seconds / 1e6, whole / 60,
                whole % 60);
  return text;
}

void ProgressBar::ClearLocked() {
  if (drawn_ < 0) return;
  std::fputs(terminal_ ? "\r\x1b[K" : "\n", stderr);
  std::fflush(stderr);
  drawn_ = -1;
}

}  // namespace skarnel::cli
