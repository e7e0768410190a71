#include "files/progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>

namespace skarnel::cli {
namespace {

constexpr auto kMoment = std::chrono::milliseconds(250);
constexpr double kRateAfterSeconds = 1;
constexpr int kWidth = 30;

// The columns a line of UTF-8 takes: one a character.
std::size_t ColumnsOf(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

ProgressBar::ProgressBar(bool enabled, std::optional<LineRedraw> terminal)
    : enabled_(enabled), terminal_(terminal) {}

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
  char head[64];
  std::snprintf(head, sizeof head, "\r[%s] %3d%% ", bar.c_str(), overall);
  std::string line = head + label_ + RateLocked(overall);
  const std::size_t columns = ColumnsOf(line) - 1;
  if (terminal_ == LineRedraw::kEscapes) {
    line += "\x1b[K";
  } else if (terminal_ == LineRedraw::kSpaces && columns < drawn_columns_) {
    line.append(drawn_columns_ - columns, ' ');
  }
  WriteToStandardError(line);
  drawn_ = overall;
  drawn_columns_ = columns;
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
  if (!terminal_) {
    WriteToStandardError("\n");
  } else if (terminal_ == LineRedraw::kEscapes) {
    WriteToStandardError("\r\x1b[K");
  } else {
    WriteToStandardError("\r" + std::string(drawn_columns_, ' ') + "\r");
  }
  drawn_ = -1;
  drawn_columns_ = 0;
}

}  // namespace skarnel::cli
