// The poll step that every long loop runs at fixed byte intervals, with the host hooks it
// reaches: yield to the host, stop when AbortKesmoRun holds True, report a changed rounded
// percentage through ReportProgress.
#pragma once

#include <algorithm>

#include "skarnel/hooks.hpp"
#include "skarnel/types.hpp"

namespace skarnel::engine {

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

// Runs a loop over the indices 0 to count - 1 with the poll step after every index divisible
// by `interval` (0 included): `work(first, n)` processes n consecutive indices in order, and
// `percent(i)` is the percentage reported at index i. Between polls the work runs in one
// piece. Returns false when a poll step stopped the loop, right after its index.
template <class Work, class Percent>
bool RunPolled(Long count, Long interval, Poll& poll, Work&& work, Percent&& percent) {
  for (Long i = 0; i < count;) {
    work(i, 1);
    if (poll.Step(percent(i))) return false;
    Long n = std::min<Long>(interval - 1, count - i - 1);
    if (n > 0) work(i + 1, n);
    i += n + 1;
  }
  return true;
}

}  // namespace skarnel::engine
