// The progress bar on standard error, fed by the component's progress hook.
//
// A run is split into units (one a file or text); each unit's percentage only ever rises,
// so the component's step back from 50 to 45 when decryption hands over to decompression,
// and its closing report of 0, never move the bar back. The bar appears once a run has
// lasted longer than a moment and is cleared when the run ends; once a run has lasted a
// second, a run of known size shows its speed and the time left. Off a terminal the bar
// is drawn on one line of its own, and not again after a result is printed. On one it is
// redrawn in place, clearing the rest of its line with the terminal's escape sequence or,
// where there is none, with spaces. Safe to use from several threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "terminal/system.hpp"

namespace skarnel::cli {

class ProgressBar {
 public:
  // `enabled`: draw at all; `terminal`: how standard error's terminal redraws a line, where
  // it is one (the line is then cleared in place rather than ended).
  ProgressBar(bool enabled, std::optional<LineRedraw> terminal);

  // `bytes`: the run's whole size, for its speed; 0 when not known.
  void Begin(std::size_t units, std::string label, std::uint64_t bytes = 0);
  void Report(std::size_t unit, double percent);
  void Complete(std::size_t unit);
  void End();
  // Runs `print` with the bar's line out of the way.
  void Print(const std::function<void()>& print);

 private:
  int OverallLocked() const;
  std::string RateLocked(int overall) const;
  void DrawLocked(int overall);
  void ClearLocked();

  const bool enabled_;
  const std::optional<LineRedraw> terminal_;
  std::mutex mutex_;
  std::vector<int> percent_;
  std::string label_;
  std::uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_;
  int drawn_ = -1;                 // the percentage on screen, -1 when nothing is drawn
  std::size_t drawn_columns_ = 0;  // how wide its line is
};

}  // namespace skarnel::cli
