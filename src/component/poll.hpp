// The poll step that every long loop runs at fixed byte intervals, with the host hooks it
// reaches: yield to the host, stop when AbortKesmoRun holds True, report a changed rounded
// percentage through ReportProgress.
#pragma once

#include "skarnel/hooks.hpp"
#include "skarnel/types.hpp"

namespace skarnel::component {

class Poll {
 public:
  Poll(Integer& last_progress, const Boolean& abort, const HostHooks& hooks)
      : last_progress_(last_progress), abort_(abort), hooks_(hooks) {}

  // One poll step. Yields; returns true when the loop must stop (the abort flag is True).
  // Otherwise rounds `percent` halves to even (overflow error when it has no value) and,
  // when that differs from LastProgress, stores it there and reports it. Returns false.
  bool Step(double percent);

  bool Aborted() const { return abort_ == kTrue; }
  Integer& LastProgress() { return last_progress_; }

  // ReportProgress: the one place where a percentage reaches the host.
  void ReportProgress(Single percent) const;
  void ShowBusyCursor() const;
  void RestoreCursor() const;

 private:
  Integer& last_progress_;
  const Boolean& abort_;
  const HostHooks& hooks_;
};

}  // namespace skarnel::component
