// Running a planned file run: up to `parallel` jobs at once, each on a component object of
// its own, all feeding one progress bar. A job's finished output is flushed and put in place
// on a commit thread while the job's thread goes on with the next file. Ctrl-C stops the
// running jobs at their next poll step (nothing is written) and keeps the others from
// starting; outputs already complete are still put in place.
#pragma once

#include <vector>

#include "console.hpp"
#include "key_input.hpp"
#include "plan.hpp"

namespace skarnel::cli {

struct RunOptions {
  bool force = false;
  bool replace = false;  // remove each source once its output is complete
  unsigned parallel = 1;
  bool report_failures = true;  // as they happen; else the caller reports them in order
};

// Runs every job whose status is still 0, leaving each with its outcome; reports each
// failure on standard error as it happens unless told not to. A verification says nothing
// on success.
void RunJobs(std::vector<Job>& jobs, const RunOptions& options, const Keys& keys, Console& console);

}  // namespace skarnel::cli
