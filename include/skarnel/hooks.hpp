// Host hooks: what a long operation asks of its host. Every hook is optional; an empty
// hook does nothing. The yield hook runs between poll steps on the caller's thread and is
// where a host sets AbortKesmoRun to stop a running operation.
#pragma once

#include <functional>

#include "skarnel/types.hpp"

namespace skarnel {

struct HostHooks {
  std::function<void()> show_busy_cursor;        // pointer code 11, the hourglass
  std::function<void()> restore_cursor;          // pointer code 0, the default pointer
  std::function<void()> yield;                   // process pending messages, then return
  std::function<void(Single percent)> progress;  // whole percentages 0 to 100
};

}  // namespace skarnel
