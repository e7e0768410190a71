/*
 * Runs the poll step and forwards to the host's hooks, skipping each one that is empty.
 */
#include "engine/poll.hpp"

#include "platform/checked.hpp"

namespace skarnel::engine {

bool Poll::Step(double percent) {
  if (hooks_.yield) hooks_.yield();
  // Tested after the yield, so an abort the host sets during it stops the loop at this same poll.
  if (Aborted()) return true;
  Integer rounded = platform::RoundToInteger(percent);
  if (rounded != last_progress_) {
    last_progress_ = rounded;
    ReportProgress(static_cast<Single>(rounded));
  }
  return false;
}

void Poll::ReportProgress(Single percent) const {
  if (hooks_.progress) hooks_.progress(percent);
}

void Poll::ShowBusyCursor() const {
  if (hooks_.show_busy_cursor) hooks_.show_busy_cursor();
}

void Poll::RestoreCursor() const {
  if (hooks_.restore_cursor) hooks_.restore_cursor();
}

}  // namespace skarnel::engine
