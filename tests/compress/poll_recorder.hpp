// A host for the codec's poll steps: records the rounded percentage of every poll step
// and can set the abort flag at a chosen one.
#pragma once

#include <vector>

#include "engine/poll.hpp"
#include "skarnel/hooks.hpp"
#include "skarnel/types.hpp"

namespace skarnel::compress::testing {

struct PollRecorder {
  // abort_at: index of the poll step whose yield sets the abort flag; -1 for never.
  explicit PollRecorder(int abort_at = -1) : abort_at(abort_at) {}

  int abort_at;
  int polls = 0;
  std::vector<int> percents;  // one entry for every poll step that did not stop the run
  Integer last = 0;
  Boolean abort = kFalse;
  HostHooks hooks{nullptr, nullptr,
                  [this] {
                    if (polls++ == abort_at) abort = kTrue;
                    last = -1;  // so that every step reports its percentage
                  },
                  [this](Single p) { percents.push_back(static_cast<int>(p)); }};
  engine::Poll poll{last, abort, hooks};
};

}  // namespace skarnel::compress::testing
